// Loaded with LD_PRELOAD into a program under test, to make the system
// fail it as a damaged disk or a network file system would:
// - once the program has read QUORIX_READ_ERROR_AFTER bytes of files whose
//   names end in ".bbs", every later read of such a file fails with EIO;
//   with QUORIX_READ_END_AFTER instead, every later read finds the file's
//   end, as a file system may that serves less than a file's size says;
// - with QUORIX_FLOCK_ERROR set to ENOLCK, EOPNOTSUPP, ENOSYS or EIO, every
//   flock fails with that error;
// - once QUORIX_READ_STALL_AFTER bytes of files whose names end in ".bbs"
//   were read, every later read of such a file stalls for a minute first;
// - the first QUORIX_REWRITE_TIMES reads of the file QUORIX_REWRITE_FILE find
//   it being rewritten in place, as the BBS may do: cut to nothing as the
//   read starts, and its first QUORIX_REWRITE_KEEPS bytes (all, when unset)
//   written back as it ends;
// - every read of the file QUORIX_GROW_FILE first finds as many bytes
//   added at its end as it asks for (whole 128-byte calls of zeros), as a
//   log would that grows as fast as it is read;
// - with QUORIX_NEW_FILE_ERROR set to EACCES, every file created new
//   (O_CREAT with O_EXCL) fails with that error, as in a folder this
//   account may not write;
// - with QUORIX_PREAD_FAULT set to "cut", every pread of a file whose name
//   ends in ".bbs" finds its end where it was asked to start, as when the
//   file was cut after its size was taken; set to EIO, every such pread fails
//   with that error; with QUORIX_PREAD_FAULT_FILE set, only preads of that
//   file meet the fault.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string path_of(int fd) {
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t size = ::readlink(link.c_str(), target, sizeof target);
  return size > 0 ? std::string(target, static_cast<std::size_t>(size)) : "";
}

bool is_data_file(int fd) { return path_of(fd).ends_with(".bbs"); }

long long setting(const char* name, long long otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::strtoll(value, nullptr, 10) : otherwise;
}

// Whether this read of `fd` is one that finds its file being rewritten.
bool finds_rewrite(int fd) {
  static long long left = setting("QUORIX_REWRITE_TIMES", 0);
  const char* file = std::getenv("QUORIX_REWRITE_FILE");
  if (left <= 0 || file == nullptr || path_of(fd) != file) return false;
  --left;
  return true;
}

std::string whole_file(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) std::abort();
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  if (::pread(fd, bytes.data(), bytes.size(), 0) != status.st_size) std::abort();
  return bytes;
}

void write_back(const std::string& path, const std::string& bytes) {
  const auto keep = static_cast<std::size_t>(
      setting("QUORIX_REWRITE_KEEPS", static_cast<long long>(bytes.size())));
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0 || ::write(fd, bytes.data(), std::min(keep, bytes.size())) < 0) std::abort();
  ::close(fd);
}

using Read = ssize_t (*)(int, void*, size_t);
const auto real_read = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));

// Bytes of data files still to read before reads fail; -1: they never fail.
long long& bytes_left() {
  static long long left = setting("QUORIX_READ_ERROR_AFTER", setting("QUORIX_READ_END_AFTER", -1));
  return left;
}

// Whether a read past the bytes left finds the end rather than an error.
bool reads_end_early() { return std::getenv("QUORIX_READ_END_AFTER") != nullptr; }

}  // namespace

namespace {

// Adds `size` bytes (at least one call's, in whole calls) to the end of the
// file QUORIX_GROW_FILE, when `fd` is it.
void grow_if_asked(int fd, size_t size) {
  static const char* grown = std::getenv("QUORIX_GROW_FILE");
  if (grown == nullptr || path_of(fd) != grown) return;
  constexpr size_t call_size = 128;
  const std::string calls(std::max(size / call_size, size_t{1}) * call_size, '\0');
  const int end = ::open(grown, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (end < 0 || ::write(end, calls.data(), calls.size()) < 0) std::abort();
  ::close(end);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  grow_if_asked(fd, size);
  static long long stall_after = setting("QUORIX_READ_STALL_AFTER", -1);
  if (stall_after >= 0 && is_data_file(fd)) {
    if (stall_after == 0) ::sleep(60);
    const ssize_t got = real_read(fd, buffer, size);
    if (got > 0) stall_after = std::max(0LL, stall_after - got);
    return got;
  }
  if (finds_rewrite(fd)) {
    const std::string path = path_of(fd);
    const std::string bytes = whole_file(fd);
    if (::truncate(path.c_str(), 0) != 0) std::abort();
    const ssize_t got = real_read(fd, buffer, size);
    write_back(path, bytes);
    return got;
  }
  long long& left = bytes_left();
  if (left < 0 || !is_data_file(fd)) return real_read(fd, buffer, size);
  if (left == 0) {
    if (reads_end_early()) return 0;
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

namespace {

// What every pread of a data file meets: 0, nothing; -1, the file's end;
// else the error it fails with.
int pread_fault() {
  static const int fault = [] {
    const char* setting = std::getenv("QUORIX_PREAD_FAULT");
    if (setting == nullptr) return 0;
    if (std::strcmp(setting, "cut") == 0) return -1;
    if (std::strcmp(setting, ::strerrorname_np(EIO)) == 0) return EIO;
    std::abort();  // a name the tests should not use
  }();
  return fault;
}

using Pread = ssize_t (*)(int, void*, size_t, off64_t);
const auto real_pread = reinterpret_cast<Pread>(::dlsym(RTLD_NEXT, "pread64"));

}  // namespace

// The programs are built with 64-bit file offsets: their pread is pread64.
extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
  const char* only = std::getenv("QUORIX_PREAD_FAULT_FILE");
  if (pread_fault() == 0 || !is_data_file(fd) || (only != nullptr && path_of(fd) != only)) {
    return real_pread(fd, buffer, size, offset);
  }
  if (pread_fault() < 0) return 0;
  errno = pread_fault();
  return -1;
}

namespace {

// The error every exclusive create fails with; 0: none.
int new_file_error() {
  static const int error = [] {
    const char* setting = std::getenv("QUORIX_NEW_FILE_ERROR");
    if (setting == nullptr) return 0;
    if (std::strcmp(setting, ::strerrorname_np(EACCES)) == 0) return EACCES;
    std::abort();  // a name the tests should not use
  }();
  return error;
}

using Openat = int (*)(int, const char*, int, ...);

int open_at(Openat real, int folder, const char* path, int flags, mode_t mode) {
  if (new_file_error() != 0 && (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
    errno = new_file_error();
    return -1;
  }
  return real(folder, path, flags, mode);
}

}  // namespace

// Built with 64-bit file offsets, the header names this openat64.
extern "C" int openat(int folder, const char* path, int flags, ...) {
#ifdef __USE_FILE_OFFSET64
  static const auto real = reinterpret_cast<Openat>(::dlsym(RTLD_NEXT, "openat64"));
#else
  static const auto real = reinterpret_cast<Openat>(::dlsym(RTLD_NEXT, "openat"));
#endif
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list rest;
    va_start(rest, flags);
    mode = static_cast<mode_t>(va_arg(rest, int));
    va_end(rest);
  }
  return open_at(real, folder, path, flags, mode);
}
