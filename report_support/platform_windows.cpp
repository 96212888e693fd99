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

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

}  // namespace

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
  const HANDLE file =
      CreateFileW(wide_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  target.handle = portable(file);
  target.is_regular_file = GetFileType(file) == FILE_TYPE_DISK;
  if (!identity_of(file, target.identity)) target.identity = {};
  return true;
}

bool truncate_to_empty(Handle handle) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(native(handle), start, nullptr, FILE_BEGIN) != 0 &&
         SetEndOfFile(native(handle)) != 0;
}

bool lock_page(Handle handle) {
  // One byte far past the end of any page: Windows locks are mandatory, so
  // a lock on the page's own bytes would keep readers out.
  OVERLAPPED far_past_the_end{};
  far_past_the_end.OffsetHigh = 0x40000000;  // 2^62
  return LockFileEx(native(handle), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &far_past_the_end) != 0;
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

void ignore_write_signals() {}

FileIdentity standard_output_identity() {
  FileIdentity identity;
  if (!identity_of(GetStdHandle(STD_OUTPUT_HANDLE), identity)) return {};
  return identity;
}

LocalTime read_local_clock() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace report::platform
