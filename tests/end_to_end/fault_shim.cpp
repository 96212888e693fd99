// Loaded with LD_PRELOAD into a program under test, to make the system
// fail it as a damaged disk or a network file system would:
// - once the program has read QUORIX_READ_ERROR_AFTER bytes of files whose
//   names end in ".bbs", every later read of such a file fails with EIO;
// - with QUORIX_FLOCK_ERROR set to ENOLCK, EOPNOTSUPP, ENOSYS or EIO, every
//   flock fails with that error.
#include <dlfcn.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool is_data_file(int fd) {
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t size = ::readlink(link.c_str(), target, sizeof target);
  return size > 4 && std::string(target, static_cast<std::size_t>(size)).ends_with(".bbs");
}

using Read = ssize_t (*)(int, void*, size_t);
const auto real_read = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));

// Bytes of data files still to read before reads fail; -1: they never fail.
long long& bytes_left() {
  static long long left = [] {
    const char* setting = std::getenv("QUORIX_READ_ERROR_AFTER");
    return setting != nullptr ? std::strtoll(setting, nullptr, 10) : -1;
  }();
  return left;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  long long& left = bytes_left();
  if (left < 0 || !is_data_file(fd)) return real_read(fd, buffer, size);
  if (left == 0) {
    errno = EIO;
    return -1;
  }
  const ssize_t got = real_read(fd, buffer, std::min<size_t>(size, static_cast<size_t>(left)));
  if (got > 0) left -= got;
  return got;
}

namespace {

// The error every flock fails with; 0: flock works.
int flock_error() {
  static const int error = [] {
    const char* setting = std::getenv("QUORIX_FLOCK_ERROR");
    if (setting == nullptr) return 0;
    for (const int known : {ENOLCK, EOPNOTSUPP, ENOSYS, EIO}) {
      if (std::strcmp(setting, ::strerrorname_np(known)) == 0) return known;
    }
    std::abort();  // a name the tests should not use
  }();
  return error;
}

using Flock = int (*)(int, int);
const auto real_flock = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));

}  // namespace

extern "C" int flock(int fd, int operation) {
  if (flock_error() == 0) return real_flock(fd, operation);
  errno = flock_error();
  return -1;
}
