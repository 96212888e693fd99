// Windows side of the platform layer. Files are opened with CreateFileW,
// shared for reading and writing, and written with WriteFile, so no C
// runtime text mode ever touches a byte: the line ends are the program's own.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform.h"

namespace report::platform {
namespace {

HANDLE native(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle portable(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

bool identity_of(HANDLE handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) == 0) return false;
  identity.known = true;
  identity.device = information.dwVolumeSerialNumber;
  identity.file =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

FileIdentity identity_of_standard(DWORD which) {
  FileIdentity identity;
  if (!identity_of(GetStdHandle(which), identity)) return {};
  return identity;
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

// The path as the wide-character form that CreateFileW takes. Arguments come
// in the ANSI code page; a path too long for the classic limit is made
// absolute and given the \\?\ prefix, so paths of any length work.
std::wstring wide_path(const char* path) {
  const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), length);
  wide.pop_back();  // the terminating NUL
  if (wide.size() < MAX_PATH - 12 || wide.starts_with(L"\\\\?\\")) return wide;

  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  full.resize(written);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool open_for_reading(const char* path, Handle& handle, FileIdentity& identity) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened at all.
  const HANDLE file = CreateFileW(wide_path(path).c_str(), GENERIC_READ, share_all, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  if (!identity_of(file, identity)) identity = {};
  handle = portable(file);
  return true;
}

bool open_for_writing(const char* path, WriteTarget& target) {
  // OPEN_ALWAYS, not CREATE_ALWAYS: the file may turn out to be the data file.
  const std::wstring wide = wide_path(path);
  bool readable = true;
  HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    readable = false;
    file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  target.handle = portable(file);
  target.is_regular_file = GetFileType(file) == FILE_TYPE_DISK;
  if (!identity_of(file, target.identity)) target.identity = {};
  // Windows gives no plain answer to whether an access list lets this
  // account write a file but not read it, so such a file is not told apart.
  target.start_access = readable ? StartAccess::through_handle : StartAccess::unavailable;
  return true;
}

long long read_start(Handle handle, void* buffer, std::size_t size) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < size) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(got);
    DWORD part = 0;
    const auto ask = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
    if (ReadFile(native(handle), bytes + got, ask, &part, &at) == 0) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (part == 0) break;
    got += part;
  }
  // Reading at an offset moves the file pointer; the page starts at 0.
  LARGE_INTEGER start{};
  if (SetFilePointerEx(native(handle), start, nullptr, FILE_BEGIN) == 0) return -1;
  return static_cast<long long>(got);
}

bool truncate_to_empty(Handle handle) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(native(handle), start, nullptr, FILE_BEGIN) != 0 &&
         SetEndOfFile(native(handle)) != 0;
}

namespace {

// One byte far past the end of any page: Windows locks are mandatory, so a
// lock on the page's own bytes would keep readers out.
OVERLAPPED far_past_the_end() {
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;  // 2^62
  return at;
}

}  // namespace

PageLock try_lock_page(Handle handle) {
  OVERLAPPED at = far_past_the_end();
  if (LockFileEx(native(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                 &at) != 0) {
    return PageLock::taken;
  }
  switch (GetLastError()) {
    case ERROR_LOCK_VIOLATION:
    case ERROR_IO_PENDING:
      return PageLock::held_by_other;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_CALL_NOT_IMPLEMENTED:
      return PageLock::not_supported;
    default:
      return PageLock::failed;
  }
}

void unlock_page(Handle handle) {
  OVERLAPPED at = far_past_the_end();
  (void)UnlockFileEx(native(handle), 0, 1, 0, &at);
}

void pause(unsigned milliseconds) { Sleep(milliseconds); }

ErrorCode last_error() { return GetLastError(); }

std::string error_text(ErrorCode error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "error " + std::to_string(error);
  std::wstring wide(text, length);
  LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.')) {
    wide.pop_back();
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

long long regular_file_size(Handle handle) {
  LARGE_INTEGER size{};
  if (GetFileType(native(handle)) != FILE_TYPE_DISK || GetFileSizeEx(native(handle), &size) == 0) {
    return -1;
  }
  return size.QuadPart;
}

bool seek_to(Handle handle, unsigned long long offset) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(native(handle), at, nullptr, FILE_BEGIN) != 0;
}

long long read_some(Handle handle, void* buffer, std::size_t size) {
  DWORD got = 0;
  const auto ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (ReadFile(native(handle), buffer, ask, &got, nullptr) == 0) {
    // The writer of a pipe closing is the end of the data, not an error.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return got;
}

bool write_all(Handle handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    const auto ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (WriteFile(native(handle), bytes, ask, &put, nullptr) == 0 || put == 0) return false;
    bytes += put;
    size -= put;
  }
  return true;
}

bool close_handle(Handle handle) { return CloseHandle(native(handle)) != 0; }

Handle standard_output() { return portable(GetStdHandle(STD_OUTPUT_HANDLE)); }
Handle standard_error() { return portable(GetStdHandle(STD_ERROR_HANDLE)); }

void ignore_write_signals() {}

FileIdentity standard_output_identity() { return identity_of_standard(STD_OUTPUT_HANDLE); }
FileIdentity standard_error_identity() { return identity_of_standard(STD_ERROR_HANDLE); }

LocalTime read_local_clock() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace report::platform
