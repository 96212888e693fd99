// File: platform.h
//
// The few operating system calls the report programs make: the command
// line, open files and their identity, the console and the local clock.
// Everything that differs between systems stays behind this header.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace report::platform {

// A path as the system's file calls take it: bytes on POSIX, UTF-16 on
// Windows, where a path may hold any letter whatever the code page.
#ifdef _WIN32
using Path = std::wstring;
#else
using Path = std::string;
#endif

// The program's arguments after its name, each exactly as given.
std::vector<Path> command_line_arguments(int argc, char* argv[]);

// `path` as text for a message: as it is on POSIX, UTF-8 on Windows.
std::string printable(const Path& path);

// `path` split after its last separator ('/', or on Windows '\' or '/'):
// the folder that holds its last component, up to and with that separator,
// and the component. Nothing when `path` holds no separator.
struct PathSplit {
  Path parent;
  Path last;
};
std::optional<PathSplit> parent_and_last_component(const Path& path);

// Whether `stored`, a name as the system gave it, is the same name as
// `name`, an ASCII one, on this system: byte for byte on POSIX, ASCII
// letters in either case on Windows.
bool same_name(const Path& stored, std::string_view name);

// `path` as the system would store the name it ends in: on Windows without
// the dots and spaces that end it, which the system drops; as it is on POSIX.
Path name_as_stored(const Path& path);

// A POSIX file descriptor, or a Windows HANDLE.
using Handle = std::intptr_t;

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

// Why the last system call failed: errno, or GetLastError(); 0 when none.
using ErrorCode = unsigned long;
ErrorCode last_error();
// The system's own words for `error` ("No such file or directory"), or the
// programs' own for one of the codes below.
std::string error_text(ErrorCode error);

// Failures that no system call reports, under codes of the programs' own.
// Each has bit 29 set, as no errno value and no Windows error code has
// (Windows keeps that bit for programs' own codes).
inline constexpr ErrorCode own_error_bit = ErrorCode{1} << 29;
// Fewer bytes than the file's size promised: it was cut while it was read.
inline constexpr ErrorCode file_cut_while_read = own_error_bit | 1;
// The path led to another file when it was opened than when it was looked at.
inline constexpr ErrorCode file_replaced_while_opened = own_error_bit | 2;
// A pipe or a device where only a regular file will do.
inline constexpr ErrorCode not_a_regular_file = own_error_bit | 3;
// A link, or a file another account owns, where only a file of this
// account's own will do.
inline constexpr ErrorCode not_this_accounts_file = own_error_bit | 4;
// A lock file that is not fit to be used, on a file system that cannot put
// another in its place in one step.
inline constexpr ErrorCode lock_not_replaceable_here = own_error_bit | 5;

// What became of a run's try to lock a file for itself: a page it writes,
// or the web folder quorix-publish publishes into.
enum class RunLock {
  taken,          // held until the file is closed
  held_by_other,  // another run holds it now
  not_supported,  // the file system keeps no such locks (some network mounts)
  failed,
};

// The owner of one open file, device, pipe or console handle, closed when
// the owner goes. A borrowed handle (standard output) is left open by
// close(), and a lock taken on it through try_lock_for_run is given up.
class File {
 public:
  // A handle that is no open file (-1 on both kinds of system).
  static constexpr Handle no_handle = -1;

  File() = default;
  static File owned(Handle handle, const FileIdentity& identity, bool is_regular_file) {
    File file;
    file.handle_ = handle;
    file.identity_ = identity;
    file.is_regular_file_ = is_regular_file;
    return file;
  }
  static File borrowed(Handle handle, const FileIdentity& identity, bool is_regular_file) {
    File file = owned(handle, identity, is_regular_file);
    file.borrowed_ = true;
    return file;
  }
  File(File&& other) noexcept
      : handle_(std::exchange(other.handle_, no_handle)),
        identity_(other.identity_),
        is_regular_file_(other.is_regular_file_),
        borrowed_(other.borrowed_),
        locked_(other.locked_) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      (void)close();
      handle_ = std::exchange(other.handle_, no_handle);
      identity_ = other.identity_;
      is_regular_file_ = other.is_regular_file_;
      borrowed_ = other.borrowed_;
      locked_ = other.locked_;
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { (void)close(); }

  bool is_open() const { return handle_ != no_handle; }
  Handle handle() const { return handle_; }
  const FileIdentity& identity() const { return identity_; }
  bool is_regular_file() const { return is_regular_file_; }

  // Closes the file (or lets go of a borrowed one); true when that worked.
  // A file no longer open gives false.
  bool close();

 private:
  friend RunLock try_lock_for_run(File& file);

  Handle handle_ = no_handle;
  FileIdentity identity_{};
  bool is_regular_file_ = false;
  bool borrowed_ = false;
  bool locked_ = false;
};

// What an open gives: the file, or why not.
struct Opened {
  // Whether the start of a file opened for writing can be looked at.
  enum class StartAccess {
    through_handle,         // the handle reads as well as writes
    denied_by_permissions,  // its permissions let this account write it, not read it
    unavailable,            // it cannot be read, for any other reason
  };

  File file;  // not open when the call failed
  ErrorCode error = 0;
  StartAccess start_access = StartAccess::through_handle;
};

// Whether opening a pipe waits until a program opens it for writing.
enum class PipeWait { for_writer, never };

// Opens an existing file for binary reading, sharing it with other programs.
// Fails for anything that cannot be read as a file, directories included.
Opened open_for_reading(const Path& path, PipeWait wait = PipeWait::for_writer);

// What is known of an open file at one moment: enough to tell whether it
// was changed, replaced or given more names between two moments.
struct FileState {
  bool known = false;
  bool regular = false;
  unsigned long long size = 0;
  std::uint64_t modified = 0;    // last change of its bytes, in the system's own units
  std::uint64_t changed = 0;     // last change of its bytes or its record: no program sets it
  unsigned long long names = 0;  // hard links
  bool operator==(const FileState&) const = default;
};
FileState state_of(const File& file);

// A FileState's `modified` as seconds since 1970 (UTC), rounded down.
long long seconds_since_1970(std::uint64_t modified);

// Whether the system makes up `file`'s size rather than keeping it: a file
// of /proc, /sys and the like, whose bytes are made as they are read, so
// that no whole version of it can be told.
bool size_made_up(const File& file);

// The file `path` leads to now, links followed; not known when none.
FileIdentity identity_at(const Path& path);

// Whether an open of `path` failed with `error` because no file is there
// any more (on Windows, also one whose deletion is pending): a name gone
// since its folder was listed, rather than a file that cannot be read.
bool gone_from(const Path& path, ErrorCode error);

// `path` with every link followed, as the system names the file it leads
// to; empty when it leads to none.
Path resolved_path(const Path& path);

// Opens `path` for writing, creating it with ordinary permissions when it is
// missing, but leaving the contents of an existing file alone. A regular
// file is opened for reading too, so that its start can be looked at through
// the same handle; a pipe is opened for writing only, so that the program
// never reads its own page.
Opened open_for_writing(const Path& path);

// Standard output and standard error, borrowed, with the identity of the
// file each goes to (not known for a console or a pipe the system cannot
// name).
File standard_output();
File standard_error();

// Reads up to `size` bytes from the start of a regular file opened for
// reading: the count read (less only at the end of the file), or -1.
long long read_start(const File& file, void* buffer, std::size_t size);

// Reads up to `size` bytes of a regular file from byte `offset` on: the count
// read (less only at the end of the file), or -1. Where the next plain read
// starts afterwards is not said.
long long read_at(const File& file, void* buffer, std::size_t size, unsigned long long offset);

// Cuts an open regular file to length 0.
bool truncate_to_empty(const File& file);

// Tries once, without waiting, to lock `file` (a page, or the web folder)
// for this run. Only these programs are kept out: other programs may still
// read and write it.
RunLock try_lock_for_run(File& file);

// Pauses the run for about `milliseconds`.
void pause(unsigned milliseconds);

// The size of an open file, when it is a regular file; else -1.
long long regular_file_size(const File& file);

// Moves an open regular file's reading position to byte `offset`.
bool seek_to(const File& file, unsigned long long offset);

// Reads up to `size` bytes: the count read, 0 at the end, -1 on an error.
long long read_some(const File& file, void* buffer, std::size_t size);

// Writes all `size` bytes, or fails.
bool write_all(const File& file, const char* bytes, std::size_t size);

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

// `local` as the C library's broken-down time, its daylight saving time to
// be found (a year out of its range is clamped).
inline std::tm tm_of(const LocalTime& local) {
  std::tm fields{};
  fields.tm_year = static_cast<int>(std::clamp<long long>(local.year, 1900, 9999) - 1900);
  fields.tm_mon = local.month - 1;
  fields.tm_mday = local.day;
  fields.tm_hour = local.hour;
  fields.tm_min = local.minute;
  fields.tm_sec = local.second;
  fields.tm_isdst = -1;
  return fields;
}

// One reading of the local wall clock.
LocalTime read_local_clock();

// How far this machine's zone is ahead of UTC at the local time `local`, in
// minutes (west of Greenwich: negative); 0 where the system cannot tell.
int utc_offset_minutes(const LocalTime& local);

#ifdef _WIN32
// `path` in the form the system's file calls take at any length: made
// absolute with the \\?\ prefix when it is too long for the classic limit.
std::wstring long_path(const Path& path);
#endif

}  // namespace report::platform
