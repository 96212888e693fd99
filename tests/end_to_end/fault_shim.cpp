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
// - with QUORIX_NEW_FILE_ERROR set to EACCES, every new page's file
//   created (O_CREAT with O_EXCL, a name ending in ".new") fails with that
//   error, as in a folder this account may not write;
// - with QUORIX_PREAD_FAULT set to "cut", every pread of a file whose name
//   ends in ".bbs" finds its end where it was asked to start, as when the
//   file was cut after its size was taken; set to EIO, every such pread fails
//   with that error; with QUORIX_PREAD_FAULT_FILE set, only preads of that
//   file meet the fault;
// - with QUORIX_BARRIER_NAME, QUORIX_BARRIER_DIR and QUORIX_BARRIER_COUNT
//   set, the first openat of a file of that name, once it returned (or with
//   QUORIX_BARRIER_AT set to "flock", the first flock of a file of that name,
//   before it is taken), waits until that many processes have come to theirs
//   (each leaves a file in the folder QUORIX_BARRIER_DIR), so that every one
//   has looked at what the name was before any goes on;
// - with QUORIX_TRACE_FILE set, the line "PID in" is added to that file at
//   the first read of a data file, then the process pauses for
//   QUORIX_TRACE_PAUSE_MS milliseconds (less once the file
//   QUORIX_TRACE_UNTIL is there), and "PID out" as it closes its run lock
//   (.quorix-publish.lock): runs in the web folder at once show as two "in"s
//   together;
// - with QUORIX_PLANT_NAME set, a file holding QUORIX_PLANT_TEXT is renamed
//   over that name in the folder once, as an operator's mv would put it
//   there, at the moment QUORIX_PLANT_AT names: "fsync", as the program makes
//   the new file of that page (".NAME.*") last; "rename", as it renames or
//   links any file to that name;
// - with QUORIX_RENAMEAT2_ERROR set to EINVAL, every renameat2 fails with
//   that error, as on a file system that has no such renames.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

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

namespace {
void note_entering(int fd);
void meet_at_barrier(const char* call, int fd, const char* path);
}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  grow_if_asked(fd, size);
  note_entering(fd);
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
  meet_at_barrier("flock", fd, nullptr);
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
  note_entering(fd);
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

using OpenAt = int (*)(int, const char*, int, ...);
const auto real_openat64 = reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, "openat64"));
using Close = int (*)(int);
const auto real_close = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
using Fsync = int (*)(int);
const auto real_fsync = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
using RenameAt = int (*)(int, const char*, int, const char*);
const auto real_renameat = reinterpret_cast<RenameAt>(::dlsym(RTLD_NEXT, "renameat"));
using RenameAt2 = int (*)(int, const char*, int, const char*, unsigned);
const auto real_renameat2 = reinterpret_cast<RenameAt2>(::dlsym(RTLD_NEXT, "renameat2"));
using LinkAt = int (*)(int, const char*, int, const char*, int);
const auto real_linkat = reinterpret_cast<LinkAt>(::dlsym(RTLD_NEXT, "linkat"));

std::string last_component(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void pause_for(long long milliseconds) {
  timespec rest{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

// The files in `folder`, "." and ".." aside.
int files_in(const char* folder) {
  DIR* listing = ::opendir(folder);
  if (listing == nullptr) return 0;
  int files = 0;
  // One thread reads this listing; readdir_r is the deprecated one.
  // cppcheck-suppress readdirCalled
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] != '.') ++files;
  }
  ::closedir(listing);
  return files;
}

void meet_at_barrier(const char* call, int fd, const char* path) {
  static bool met = false;
  const char* name = std::getenv("QUORIX_BARRIER_NAME");
  const char* folder = std::getenv("QUORIX_BARRIER_DIR");
  const char* at = std::getenv("QUORIX_BARRIER_AT");
  if (met || name == nullptr || folder == nullptr ||
      std::strcmp(at != nullptr ? at : "openat", call) != 0 ||
      last_component(path != nullptr ? path : path_of(fd)) != name) {
    return;
  }
  met = true;
  const std::string arrived = std::string(folder) + "/" + std::to_string(::getpid());
  const int mark = ::open(arrived.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (mark < 0) std::abort();
  real_close(mark);
  const long long expected = setting("QUORIX_BARRIER_COUNT", 2);
  // A process that never comes is not waited for without end.
  for (int wait = 0; wait < 3000 && files_in(folder) < expected; ++wait) pause_for(10);
}

void add_trace_line(const char* what) {
  const char* trace = std::getenv("QUORIX_TRACE_FILE");
  const std::string line = std::to_string(::getpid()) + " " + what + "\n";
  const int fd = ::open(trace, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    std::abort();
  }
  real_close(fd);
}

// What the trace knows of this run.
struct Traced {
  bool entered = false;
  int run_lock = -1;  // the descriptor of the run lock held as the run entered
};

Traced& traced() {
  static Traced run;
  return run;
}

void note_entering(int fd) {
  Traced& run = traced();
  if (run.entered || std::getenv("QUORIX_TRACE_FILE") == nullptr || !is_data_file(fd)) return;
  run.entered = true;
  // The one file open by that name now, or by the name it had when another
  // took its place (", deleted").
  constexpr int descriptors_looked_at = 1024;
  for (int open = 0; open < descriptors_looked_at && run.run_lock < 0; ++open) {
    if (last_component(path_of(open)).starts_with(".quorix-publish.lock")) run.run_lock = open;
  }
  add_trace_line("in");
  // Cut short once the file QUORIX_TRACE_UNTIL is there.
  const char* until = std::getenv("QUORIX_TRACE_UNTIL");
  constexpr long long step = 10;
  for (long long paused = 0; paused < setting("QUORIX_TRACE_PAUSE_MS", 0); paused += step) {
    if (until != nullptr && ::access(until, F_OK) == 0) break;
    pause_for(step);
  }
}

void note_leaving(int fd) {
  Traced& run = traced();
  if (fd != run.run_lock) return;
  run.run_lock = -1;
  add_trace_line("out");
}

// Puts the operator's page at QUORIX_PLANT_NAME in `folder`, once, when
// QUORIX_PLANT_AT is `moment`.
void plant_in(const std::string& folder, const char* moment) {
  static bool planted = false;
  const char* at = std::getenv("QUORIX_PLANT_AT");
  const char* name = std::getenv("QUORIX_PLANT_NAME");
  if (planted || at == nullptr || name == nullptr || std::strcmp(at, moment) != 0) return;
  planted = true;
  const char* text = std::getenv("QUORIX_PLANT_TEXT");
  const std::string bytes = text != nullptr ? text : "planted";
  const std::string scratch = folder + "/.shim-planted";
  const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
  real_close(fd);
  if (::rename(scratch.c_str(), (folder + "/" + name).c_str()) != 0) std::abort();
}

// Before a rename or link to `name` in the folder `folder_fd`.
void plant_before_naming(int folder_fd, const char* name) {
  const char* planted = std::getenv("QUORIX_PLANT_NAME");
  if (planted == nullptr || last_component(name) != planted) return;
  const std::string folder = folder_fd == AT_FDCWD ? "." : path_of(folder_fd);
  plant_in(std::string(name).find('/') == std::string::npos ? folder : folder_of(name), "rename");
}

}  // namespace

extern "C" int openat64(int folder, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list rest;
    va_start(rest, flags);
    // Started just above: the analyzer does not follow va_start here.
    mode = static_cast<mode_t>(va_arg(rest, int));  // NOLINT(clang-analyzer-valist.Uninitialized)
    va_end(rest);
  }
  if (new_file_error() != 0 && (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0 &&
      std::string_view(path).ends_with(".new")) {
    errno = new_file_error();
    return -1;
  }
  const int fd = real_openat64(folder, path, flags, mode);
  const int error = errno;
  meet_at_barrier("openat", fd, path);
  errno = error;
  return fd;
}

extern "C" int close(int fd) {
  note_leaving(fd);
  return real_close(fd);
}

extern "C" int fsync(int fd) {
  const char* name = std::getenv("QUORIX_PLANT_NAME");
  if (name != nullptr) {
    const std::string path = path_of(fd);
    // The new file of the page: ".NAME." and its random part.
    std::string new_file_start(1, '.');
    new_file_start.append(name).push_back('.');
    if (last_component(path).starts_with(new_file_start)) {
      plant_in(folder_of(path), "fsync");
    }
  }
  return real_fsync(fd);
}

extern "C" int renameat(int old_folder, const char* old_name, int new_folder,
                        const char* new_name) {
  plant_before_naming(new_folder, new_name);
  return real_renameat(old_folder, old_name, new_folder, new_name);
}

extern "C" int renameat2(int old_folder, const char* old_name, int new_folder, const char* new_name,
                         unsigned flags) {
  plant_before_naming(new_folder, new_name);
  const char* error = std::getenv("QUORIX_RENAMEAT2_ERROR");
  if (error != nullptr) {
    if (std::strcmp(error, ::strerrorname_np(EINVAL)) != 0) std::abort();
    errno = EINVAL;
    return -1;
  }
  return real_renameat2(old_folder, old_name, new_folder, new_name, flags);
}

extern "C" int linkat(int old_folder, const char* old_name, int new_folder, const char* new_name,
                      int flags) {
  plant_before_naming(new_folder, new_name);
  return real_linkat(old_folder, old_name, new_folder, new_name, flags);
}
