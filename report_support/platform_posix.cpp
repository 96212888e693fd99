// POSIX side of the platform layer.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

#include "platform.h"
#include "platform_native.h"

namespace report::platform {
namespace {

bool in_own_groups(gid_t group) {
  if (group == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// Whether the permission bits of a file keep this account from reading it;
// the superuser reads any file.
bool permissions_deny_reading(const struct stat& status) {
  const uid_t user = ::geteuid();
  if (user == 0) return false;
  if (status.st_uid == user) return (status.st_mode & S_IRUSR) == 0;
  if (in_own_groups(status.st_gid)) return (status.st_mode & S_IRGRP) == 0;
  return (status.st_mode & S_IROTH) == 0;
}

Opened failure(int error) {
  Opened opened;
  opened.error = static_cast<ErrorCode>(error);
  return opened;
}

// A file time as nanoseconds since the epoch.
std::uint64_t nanoseconds(const timespec& time) {
  return static_cast<std::uint64_t>(time.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(time.tv_nsec);
}

File standard(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return File::borrowed(fd, {}, false);
  return File::borrowed(fd, identity_of(status), S_ISREG(status.st_mode));
}

}  // namespace

FileIdentity identity_of(const struct stat& status) {
  return {true, static_cast<std::uint64_t>(status.st_dev),
          static_cast<std::uint64_t>(status.st_ino)};
}

Opened take_descriptor(int fd, struct stat& status) {
  if (fd < 0) return failure(errno);
  // The one descriptor closed by hand: it has no owner yet.
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    return failure(error);
  }
  Opened opened;
  opened.file = File::owned(fd, identity_of(status), S_ISREG(status.st_mode));
  return opened;
}

std::vector<Path> command_line_arguments(int argc, char* argv[]) {
  return {argv + std::min(argc, 1), argv + argc};
}

std::string printable(const Path& path) { return path; }

std::optional<PathSplit> parent_and_last_component(const Path& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == Path::npos) return std::nullopt;
  return PathSplit{path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool same_name(const Path& stored, std::string_view name) { return stored == name; }

Path name_as_stored(const Path& path) { return path; }

ErrorCode last_error() { return static_cast<ErrorCode>(errno); }

std::string error_text(ErrorCode error) {
  if (const char* own = own_error_text(error)) return own;
  return std::strerror(static_cast<int>(error));
}

bool File::close() {
  if (!is_open()) return false;
  const int fd = static_cast<int>(std::exchange(handle_, File::no_handle));
  if (!borrowed_) return ::close(fd) == 0;
  if (locked_) (void)::flock(fd, LOCK_UN);
  return true;
}

Opened open_for_reading(const Path& path, PipeWait wait) {
  // O_NONBLOCK opens a pipe with no writer at once; reads wait as usual.
  struct stat status {};
  Opened opened = take_descriptor(
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (wait == PipeWait::never ? O_NONBLOCK : 0)),
      status);
  if (!opened.file.is_open()) return opened;
  if (S_ISDIR(status.st_mode)) return failure(EISDIR);
  const int fd = descriptor(opened.file);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return failure(errno);
  return opened;
}

FileState state_of(const File& file) {
  struct stat status {};
  if (::fstat(descriptor(file), &status) != 0) return {};
  return {true,
          S_ISREG(status.st_mode),
          static_cast<unsigned long long>(status.st_size),
          nanoseconds(status.st_mtim),
          nanoseconds(status.st_ctim),
          static_cast<unsigned long long>(status.st_nlink)};
}

long long seconds_since_1970(std::uint64_t modified) {
  // Nanoseconds since 1970 as nanoseconds() made them: a time before 1970
  // wrapped around, and rounded down here.
  const auto since = static_cast<long long>(modified);
  const long long seconds = since / 1000000000LL;
  return since % 1000000000LL < 0 ? seconds - 1 : seconds;
}

bool size_made_up(const File& file) {
#ifdef __linux__
  // The file systems whose files the kernel makes as they are read.
  constexpr unsigned long made_up[] = {
      0x9fa0,      // proc
      0x62656572,  // sysfs
      0x64626720,  // debugfs
      0x74726163,  // tracefs
      0x73636673,  // securityfs
      0x27e0eb,    // cgroup
      0x63677270,  // cgroup2
      0x62656570,  // configfs
      0xcafe4a11,  // bpf
      0x6165676c,  // pstore
      0xde5e81e4,  // efivarfs
  };
  struct statfs system {};
  if (::fstatfs(descriptor(file), &system) != 0) return false;
  const auto type = static_cast<unsigned long>(system.f_type);
  return std::find(std::begin(made_up), std::end(made_up), type) != std::end(made_up);
#else
  (void)file;
  return false;
#endif
}

FileIdentity identity_at(const Path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return identity_of(status);
}

bool gone_from(const Path& /*path*/, ErrorCode error) { return error == ENOENT; }

Path resolved_path(const Path& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  Path full = resolved;
  std::free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own allocation
  return full;
}

Opened open_for_writing(const Path& path) {
  // A pipe is opened for writing only: opened for reading as well, the
  // program would be a reader of its own page, and for a moment a writer
  // that its reader sees come and go.
  struct stat named {};
  const bool names_fifo = ::stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
  // No O_TRUNC: the file may turn out to be the data file being read.
  // O_NONBLOCK only so that opening a device never waits.
  int fd = -1;
  bool readable = false;
  if (!names_fifo) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    readable = fd >= 0;
  }
  if (fd < 0 && (names_fifo || errno == EACCES)) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  }
  struct stat status {};
  Opened opened = take_descriptor(fd, status);
  if (!opened.file.is_open()) return opened;
  // The path may have been given to another file since it was looked at.
  if (S_ISFIFO(status.st_mode) != names_fifo ||
      (names_fifo && (status.st_dev != named.st_dev || status.st_ino != named.st_ino))) {
    return failure(file_replaced_while_opened);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return failure(errno);
  opened.start_access = readable ? Opened::StartAccess::through_handle
                        : permissions_deny_reading(status)
                            ? Opened::StartAccess::denied_by_permissions
                            : Opened::StartAccess::unavailable;
  return opened;
}

File standard_output() { return standard(STDOUT_FILENO); }
File standard_error() { return standard(STDERR_FILENO); }

long long read_at(const File& file, void* buffer, std::size_t size, unsigned long long offset) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t part =
        ::pread(descriptor(file), bytes + got, size - got, static_cast<off_t>(offset + got));
    if (part < 0 && errno == EINTR) continue;
    if (part < 0) return -1;
    if (part == 0) break;
    got += static_cast<std::size_t>(part);
  }
  return static_cast<long long>(got);
}

long long read_start(const File& file, void* buffer, std::size_t size) {
  return read_at(file, buffer, size, 0);
}

bool truncate_to_empty(const File& file) { return ::ftruncate(descriptor(file), 0) == 0; }

RunLock try_lock_for_run(File& file) {
  // flock, not fcntl: an fcntl lock is given up as soon as any descriptor of
  // the file closes, and is not kept from a process's own other opens.
  for (;;) {
    if (::flock(descriptor(file), LOCK_EX | LOCK_NB) == 0) {
      file.locked_ = true;
      return RunLock::taken;
    }
    switch (errno) {
      case EINTR:
        continue;
      case EWOULDBLOCK:
        return RunLock::held_by_other;
      case ENOLCK:
      case EOPNOTSUPP:
#if defined(ENOTSUP) && ENOTSUP != EOPNOTSUPP
      case ENOTSUP:
#endif
      case ENOSYS:
        return RunLock::not_supported;
      default:
        return RunLock::failed;
    }
  }
}

void pause(unsigned milliseconds) {
  timespec rest{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

long long regular_file_size(const File& file) {
  struct stat status {};
  if (::fstat(descriptor(file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<long long>(status.st_size);
}

bool seek_to(const File& file, unsigned long long offset) {
  return ::lseek(descriptor(file), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

long long read_some(const File& file, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(descriptor(file), buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool write_all(const File& file, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(descriptor(file), bytes, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

void ignore_write_signals() {
  (void)::signal(SIGPIPE, SIG_IGN);
  (void)::signal(SIGXFSZ, SIG_IGN);
}

LocalTime read_local_clock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // A clock too far out for the C library leaves `local` as it was: zeros.
  (void)::localtime_r(&now, &local);
  return local_time_of(local);
}

int utc_offset_minutes(const LocalTime& local) {
  std::tm fields = tm_of(local);
  if (std::mktime(&fields) == static_cast<std::time_t>(-1)) return 0;
  return static_cast<int>(fields.tm_gmtoff / 60);
}

}  // namespace report::platform
