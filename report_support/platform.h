// File: platform.h
//
// The few operating system calls the report programs make: files opened by
// handle, the identity of an open file, the console handle and the local
// clock. Everything that differs between systems stays behind this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace report::platform {

// A POSIX file descriptor, or a Windows HANDLE; -1 is neither.
using Handle = std::intptr_t;
inline constexpr Handle no_handle = -1;

// Names one file, whatever path led to it: device and inode, or volume
// serial number and file index. Not known for what the system cannot name
// (a Windows console or pipe).
struct FileIdentity {
  bool known = false;
  std::uint64_t device = 0;
  std::uint64_t file = 0;
};

// Whether `a` and `b` are known to be the same file.
inline bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.file == b.file;
}

// Opens an existing file for binary reading, sharing it with other programs.
// Fails for anything that cannot be read as a file, directories included.
bool open_for_reading(const char* path, Handle& handle, FileIdentity& identity);

// Whether the start of a file opened for writing can be looked at.
enum class StartAccess {
  through_handle,         // the handle reads as well as writes
  denied_by_permissions,  // its permissions let this account write it, not read it
  unavailable,            // it cannot be read, for any other reason
};

struct WriteTarget {
  Handle handle = no_handle;
  FileIdentity identity{};
  bool is_regular_file = false;
  StartAccess start_access = StartAccess::unavailable;
};

// Opens `path` for writing, creating it with ordinary permissions when it is
// missing, but leaving the contents of an existing file alone. A regular
// file is opened for reading too, so that its start can be looked at through
// the same handle; a pipe is opened for writing only, so that the program
// never reads its own page.
bool open_for_writing(const char* path, WriteTarget& target);

// Reads up to `size` bytes from the start of a regular file opened for
// reading: the count read (less only at the end of the file), or -1.
long long read_start(Handle handle, void* buffer, std::size_t size);

// Cuts an open regular file to length 0.
bool truncate_to_empty(Handle handle);

enum class PageLock {
  taken,          // held until the handle is closed or unlock_page
  held_by_other,  // another run holds it now
  not_supported,  // the file system keeps no such locks (some network mounts)
  failed,
};

// Tries once, without waiting, to lock the page for this run. Only these
// programs are kept out: other programs may still read and write the file.
PageLock try_lock_page(Handle handle);

// Gives up a lock taken on a handle that stays open after the page.
void unlock_page(Handle handle);

// Pauses the run for about `milliseconds`.
void pause(unsigned milliseconds);

long long read_some(Handle handle, void* buffer, std::size_t size);

// Why the last system call failed: errno, or GetLastError(); 0 when none.
using ErrorCode = unsigned long;
ErrorCode last_error();
// The system's own words for `error` ("No such file or directory").
std::string error_text(ErrorCode error);

// The size of an open file, when it is a regular file; else -1.
long long regular_file_size(Handle handle);

// Moves an open regular file's reading position to byte `offset`.
bool seek_to(Handle handle, unsigned long long offset);

// Writes all `size` bytes, or fails.
bool write_all(Handle handle, const char* bytes, std::size_t size);

bool close_handle(Handle handle);

Handle standard_output();
Handle standard_error();

// The file standard output (standard error) goes to; not known for a console
// or a pipe where the system cannot name it.
FileIdentity standard_output_identity();
FileIdentity standard_error_identity();

// Makes a write that fails return an error instead of ending the process by
// a signal (SIGPIPE, SIGXFSZ). Nothing to do where there are no such signals.
void ignore_write_signals();

struct LocalTime {
  long long year = 0;  // e.g. 1998; wide enough for any clock

  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 60
};

// A broken-down time from the C library as a LocalTime; the year is
// computed in a wide type, so no reading overflows.
inline LocalTime local_time_of(const std::tm& local) {
  return {static_cast<long long>(local.tm_year) + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec};
}

// One reading of the local wall clock.
LocalTime read_local_clock();

#ifdef _WIN32
// A path from the command line as the wide-character form that the
// system's file calls take, of any length.
std::wstring wide_path(const char* path);
#endif

}  // namespace report::platform
