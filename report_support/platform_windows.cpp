// Windows side of the platform layer. Files are opened with CreateFileW,
// shared for reading and writing, and written with WriteFile, so no C
// runtime text mode ever touches a byte: the line ends are the program's own.
// Paths stay in UTF-16 from the command line to CreateFileW.
#include "platform_native.h"
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "ascii.h"
#include "platform.h"

namespace report::platform {
namespace {

Handle portable(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

Opened failure(ErrorCode error) {
  Opened opened;
  opened.error = error;
  return opened;
}

File standard(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return File::borrowed(portable(handle), identity_of(handle),
                        GetFileType(handle) == FILE_TYPE_DISK);
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// One byte far past the end of any page: Windows locks are mandatory, so a
// lock on the page's own bytes would keep readers out.
OVERLAPPED far_past_the_end() {
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;  // 2^62
  return at;
}

}  // namespace

FileIdentity identity_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) == 0) return {};
  return {
      true, information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

Opened take_handle(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return failure(GetLastError());
  Opened opened;
  opened.file =
      File::owned(portable(handle), identity_of(handle), GetFileType(handle) == FILE_TYPE_DISK);
  return opened;
}

std::vector<Path> command_line_arguments(int /*argc*/, char* /*argv*/[]) {
  // The arguments as the system keeps them, in UTF-16: argv holds them in
  // the ANSI code page, where most letters of the world cannot be written.
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return {};
  std::vector<Path> paths(arguments + std::min(count, 1), arguments + count);
  LocalFree(arguments);
  return paths;
}

std::string printable(const Path& path) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

std::optional<PathSplit> parent_and_last_component(const Path& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == Path::npos) return std::nullopt;
  return PathSplit{path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool same_name(const Path& stored, std::string_view name) {
  // Windows names are the same in either case.
  return std::ranges::equal(
      stored, name, {}, [](wchar_t c) { return ascii_lower(c); },
      [](char c) { return static_cast<wchar_t>(ascii_lower(c)); });
}

Path name_as_stored(const Path& path) {
  std::size_t end = path.size();
  while (end > 0 && (path[end - 1] == L'.' || path[end - 1] == L' ')) --end;
  return path.substr(0, end);
}

std::wstring long_path(const Path& path) {
  if (path.size() < MAX_PATH - 12 || path.starts_with(L"\\\\?\\")) return path;
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  full.resize(written);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

ErrorCode last_error() { return GetLastError(); }

std::string error_text(ErrorCode error) {
  if (const char* own = own_error_text(error)) return own;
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
  return printable(wide);
}

bool File::close() {
  if (!is_open()) return false;
  const auto handle = reinterpret_cast<HANDLE>(std::exchange(handle_, File::no_handle));
  if (!borrowed_) return CloseHandle(handle) != 0;
  if (locked_) {
    OVERLAPPED at = far_past_the_end();
    (void)UnlockFileEx(handle, 0, 1, 0, &at);
  }
  return true;
}

Opened open_for_reading(const Path& path, PipeWait /*wait*/) {
  // Opening a pipe never waits here: with no writer the open fails.
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened at all.
  return take_handle(CreateFileW(long_path(path).c_str(), GENERIC_READ, share_all, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

FileState state_of(const File& file) {
  BY_HANDLE_FILE_INFORMATION information{};
  FILE_BASIC_INFO times{};
  if (GetFileInformationByHandle(native(file), &information) == 0 ||
      GetFileInformationByHandleEx(native(file), FileBasicInfo, &times, sizeof times) == 0) {
    return {};
  }
  return {
      true,
      GetFileType(native(file)) == FILE_TYPE_DISK &&
          (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0,
      (static_cast<unsigned long long>(information.nFileSizeHigh) << 32) | information.nFileSizeLow,
      static_cast<std::uint64_t>(times.LastWriteTime.QuadPart),
      // FAT keeps no change time: its write time stands in.
      static_cast<std::uint64_t>(times.ChangeTime.QuadPart != 0 ? times.ChangeTime.QuadPart
                                                                : times.LastWriteTime.QuadPart),
      information.nNumberOfLinks};
}

long long seconds_since_1970(std::uint64_t modified) {
  // A FILETIME: 100-nanosecond ticks since 1601.
  constexpr long long ticks_per_second = 10000000;
  constexpr long long seconds_1601_to_1970 = 11644473600;
  return static_cast<long long>(modified / ticks_per_second) - seconds_1601_to_1970;
}

// Windows has no such file systems.
bool size_made_up(const File& /*file*/) { return false; }

FileIdentity identity_at(const Path& path) {
  // No access asked: only what the file is, which even a file in use gives.
  return take_handle(CreateFileW(long_path(path).c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr))
      .file.identity();
}

bool gone_from(const Path& path, ErrorCode error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  // A file whose deletion is pending refuses every open, even one asking
  // no access; a file this account may merely not read still opens so.
  return error == ERROR_ACCESS_DENIED && !identity_at(path).known;
}

Path resolved_path(const Path& path) {
  const Opened opened =
      take_handle(CreateFileW(long_path(path).c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!opened.file.is_open()) return {};
  std::wstring full(32768, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(native(opened.file), full.data(),
                                                 static_cast<DWORD>(full.size()), 0);
  if (length == 0 || length >= full.size()) return {};
  full.resize(length);
  return full;
}

Opened open_for_writing(const Path& path) {
  // OPEN_ALWAYS, not CREATE_ALWAYS: the file may turn out to be the data file.
  const std::wstring wide = long_path(path);
  bool readable = true;
  HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    readable = false;
    file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  Opened opened = take_handle(file);
  if (!opened.file.is_open()) return opened;
  // Windows gives no plain answer to whether an access list lets this
  // account write a file but not read it, so such a file is not told apart.
  opened.start_access =
      readable ? Opened::StartAccess::through_handle : Opened::StartAccess::unavailable;
  return opened;
}

File standard_output() { return standard(STD_OUTPUT_HANDLE); }
File standard_error() { return standard(STD_ERROR_HANDLE); }

long long read_at(const File& file, void* buffer, std::size_t size, unsigned long long offset) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < size) {
    OVERLAPPED at{};
    const unsigned long long from = offset + got;
    at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD part = 0;
    const auto ask = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
    if (ReadFile(native(file), bytes + got, ask, &part, &at) == 0) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (part == 0) break;
    got += part;
  }
  return static_cast<long long>(got);
}

long long read_start(const File& file, void* buffer, std::size_t size) {
  const long long got = read_at(file, buffer, size, 0);
  // Reading at an offset moves the file pointer; the page starts at 0.
  LARGE_INTEGER start{};
  if (got < 0 || SetFilePointerEx(native(file), start, nullptr, FILE_BEGIN) == 0) return -1;
  return got;
}

bool truncate_to_empty(const File& file) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(native(file), start, nullptr, FILE_BEGIN) != 0 &&
         SetEndOfFile(native(file)) != 0;
}

RunLock try_lock_for_run(File& file) {
  OVERLAPPED at = far_past_the_end();
  if (LockFileEx(native(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) !=
      0) {
    file.locked_ = true;
    return RunLock::taken;
  }
  switch (GetLastError()) {
    case ERROR_LOCK_VIOLATION:
    case ERROR_IO_PENDING:
      return RunLock::held_by_other;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_CALL_NOT_IMPLEMENTED:
      return RunLock::not_supported;
    default:
      return RunLock::failed;
  }
}

void pause(unsigned milliseconds) { Sleep(milliseconds); }

long long regular_file_size(const File& file) {
  LARGE_INTEGER size{};
  if (GetFileType(native(file)) != FILE_TYPE_DISK || GetFileSizeEx(native(file), &size) == 0) {
    return -1;
  }
  return size.QuadPart;
}

bool seek_to(const File& file, unsigned long long offset) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(native(file), at, nullptr, FILE_BEGIN) != 0;
}

long long read_some(const File& file, void* buffer, std::size_t size) {
  DWORD got = 0;
  const auto ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (ReadFile(native(file), buffer, ask, &got, nullptr) == 0) {
    // The writer of a pipe closing is the end of the data, not an error.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return got;
}

bool write_all(const File& file, const char* bytes, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    const auto ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (WriteFile(native(file), bytes, ask, &put, nullptr) == 0) return false;
    // Taking nothing, WriteFile sets no error: the reason is given here.
    if (put == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes += put;
    size -= put;
  }
  return true;
}

void ignore_write_signals() {}

LocalTime read_local_clock() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

int utc_offset_minutes(const LocalTime& local) {
  std::tm as_local = tm_of(local);
  std::tm as_utc = tm_of(local);
  const std::time_t at = std::mktime(&as_local);
  const std::time_t same_fields_in_utc = _mkgmtime(&as_utc);
  if (at == static_cast<std::time_t>(-1) || same_fields_in_utc == static_cast<std::time_t>(-1)) {
    return 0;
  }
  return static_cast<int>((same_fields_in_utc - at) / 60);
}

}  // namespace report::platform
