// Loaded with LD_PRELOAD into a program under test: once the program has
// read QUORIX_READ_ERROR_AFTER bytes of files whose names end in ".bbs",
// every later read of such a file fails with EIO, as on a damaged disk.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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
