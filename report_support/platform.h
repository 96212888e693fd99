// File: platform.h
//
// The few operating system calls the report programs make: files opened by
// handle, the identity of an open file, the console handle and the local
// clock. Everything that differs between systems stays behind this header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace report::platform {

// A POSIX file descriptor, or a Windows HANDLE; -1 is neither.
using Handle = std::intptr_t;
inline constexpr Handle no_handle = -1;

// Names one file, whatever path led to it: device and inode, or volume
// serial number and file index.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
};

inline bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.file == b.file;
}

// Opens an existing file for binary reading, sharing it with other programs.
// Fails for anything that cannot be read as a file, directories included.
bool open_for_reading(const char* path, Handle& handle, FileIdentity& identity);

struct WriteTarget {
  Handle handle = no_handle;
  FileIdentity identity{};
  bool is_regular_file = false;
};

// Opens `path` for writing, creating it with ordinary permissions when it is
// missing, but leaving the contents of an existing file alone.
bool open_for_writing(const char* path, WriteTarget& target);

// Cuts an open regular file to length 0.
bool truncate_to_empty(Handle handle);

// Reads up to `size` bytes: the count read, 0 at the end, -1 on an error.
long long read_some(Handle handle, void* buffer, std::size_t size);

// Writes all `size` bytes, or fails.
bool write_all(Handle handle, const char* bytes, std::size_t size);

bool close_handle(Handle handle);

Handle standard_output();

struct LocalTime {
  int year = 0;    // e.g. 1998
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 60
};

// One reading of the local wall clock.
LocalTime read_local_clock();

}  // namespace report::platform
