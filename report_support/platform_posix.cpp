// POSIX side of the platform layer.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform.h"

namespace report::platform {
namespace {

FileIdentity identity_of(const struct stat& status) {
  return {true, static_cast<std::uint64_t>(status.st_dev),
          static_cast<std::uint64_t>(status.st_ino)};
}

int descriptor(Handle handle) { return static_cast<int>(handle); }

}  // namespace

bool open_for_reading(const char* path, Handle& handle, FileIdentity& identity) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(fd);
    return false;
  }
  handle = fd;
  identity = identity_of(status);
  return true;
}

bool open_for_writing(const char* path, WriteTarget& target) {
  // No O_TRUNC: the file may turn out to be the data file being read.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    ::close(fd);
    return false;
  }
  target.handle = fd;
  target.identity = identity_of(status);
  target.is_regular_file = S_ISREG(status.st_mode);
  return true;
}

bool truncate_to_empty(Handle handle) { return ::ftruncate(descriptor(handle), 0) == 0; }

bool lock_page(Handle handle) {
  // flock, not fcntl: an fcntl lock would go as soon as any descriptor of
  // the file is closed, such as one opened to read the file's start.
  for (;;) {
    if (::flock(descriptor(handle), LOCK_EX) == 0) return true;
    if (errno != EINTR) return false;
  }
}

long long read_some(Handle handle, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(descriptor(handle), buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool write_all(Handle handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(descriptor(handle), bytes, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool close_handle(Handle handle) { return ::close(descriptor(handle)) == 0; }

Handle standard_output() { return STDOUT_FILENO; }

FileIdentity standard_output_identity() {
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) != 0) return {};
  return identity_of(status);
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

}  // namespace report::platform
