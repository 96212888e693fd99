// POSIX side of the web folder: every call relative to the folder's own
// descriptor, never following a link at the name.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "page_file.h"
#include "platform_native.h"
#include "web_folder.h"

namespace publish {
namespace {

using report::platform::descriptor;
using report::platform::identity_of;
using report::platform::Opened;
using report::platform::take_descriptor;

// The listing of a folder opened as `fd` (-1: none), read through a DIR
// made of it: the owner of both, for fdopendir takes the descriptor over only
// when it works.
class Listing {
 public:
  explicit Listing(int fd) : fd_(fd), folder_(fd >= 0 ? ::fdopendir(fd) : nullptr) {}
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;
  Listing(Listing&&) = delete;
  Listing& operator=(Listing&&) = delete;
  ~Listing() {
    if (folder_ != nullptr) {
      (void)::closedir(folder_);
    } else if (fd_ >= 0) {
      (void)::close(fd_);
    }
  }

  // The next entry, or nullptr at the end (or when the folder could not be
  // listed at all).
  const dirent* next() {
    // One thread reads this listing; readdir_r is the deprecated one.
    // cppcheck-suppress readdirCalled
    return folder_ != nullptr ? ::readdir(folder_) : nullptr;
  }

 private:
  int fd_;
  DIR* folder_;
};

// Readable by everyone, as a web server needs.
constexpr mode_t new_page_mode = 0644;

}  // namespace

bool name_was_taken(ErrorCode error) { return error == EEXIST; }

const bool WebFolder::lock_is_a_file = true;

OpenedWebFolder WebFolder::open(const Path& path) {
  struct stat status {};
  Opened opened = take_descriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), status);
  if (!opened.file.is_open()) return {std::nullopt, opened.error};
  WebFolder folder;
  folder.path_ = path;
  folder.folder_ = std::move(opened.file);
  return {std::move(folder), 0};
}

FolderLock WebFolder::lock_for_run(std::chrono::milliseconds patience) {
  using report::platform::RunLock;
  // Not the folder's own lock: any account that may read the folder could
  // take that one, and hold every run off.
  struct stat status {};
  Opened opened = take_descriptor(
      ::openat(descriptor(folder_), run_lock_name,
               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600),
      status);
  if (!opened.file.is_open()) {
    return {RunLock::failed,
            opened.error == ELOOP ? report::platform::not_this_accounts_file : opened.error};
  }
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
    return {RunLock::failed, report::platform::not_this_accounts_file};
  }
  const int fd = descriptor(opened.file);
  // No other account reads it, the web server included.
  if ((status.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) {
    return {RunLock::failed, static_cast<ErrorCode>(errno)};
  }
  run_lock_ = std::move(opened.file);
  const RunLock lock = report::lock_for_run_within(run_lock_, patience);
  if (lock == RunLock::held_by_other) {
    // Which process holds it, as the run that took it wrote there.
    char text[24] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    long long holder = 0;
    for (ssize_t at = 0; at < got && text[at] >= '0' && text[at] <= '9'; ++at) {
      holder = holder * 10 + (text[at] - '0');
    }
    return {lock, 0, holder};
  }
  if (lock == RunLock::taken) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) errno = 0;
  }
  return {lock, lock == RunLock::failed ? static_cast<ErrorCode>(errno) : 0};
}

std::string WebFolder::path_of(const std::string& name) const {
  return path_.ends_with('/') ? path_ + name : path_ + '/' + name;
}

report::platform::Opened WebFolder::create_new(const std::string& name) const {
  struct stat status {};
  Opened created =
      take_descriptor(::openat(descriptor(folder_), name.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600),
                      status);
  // Held while this run lives, so another run can tell it is not left behind.
  // Held already, it is a run's that is removing it as left behind: another
  // name is tried.
  if (created.file.is_open() && ::flock(descriptor(created.file), LOCK_EX | LOCK_NB) != 0 &&
      errno == EWOULDBLOCK) {
    (void)created.file.close();
    created.error = EEXIST;
  }
  return created;
}

bool WebFolder::has(const std::string& name) const {
  struct stat status {};
  return ::fstatat(descriptor(folder_), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string WebFolder::start_of(const std::string& name, std::size_t size) const {
  struct stat status {};
  const Opened opened = take_descriptor(
      ::openat(descriptor(folder_), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC),
      status);
  if (!opened.file.is_open() || !opened.file.is_regular_file()) return {};
  std::string bytes(size, '\0');
  const long long got = report::platform::read_start(opened.file, bytes.data(), size);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

bool WebFolder::names_file(const std::string& name, const FileIdentity& file) const {
  struct stat status {};
  if (::fstatat(descriptor(folder_), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  return report::platform::same_file(identity_of(status), file);
}

bool WebFolder::publish(const File& file, const std::string& from, const std::string& to,
                        ErrorCode& error) const {
  const int fd = descriptor(file);
  // Yesterday's page keeps its permissions: the operator may have set them.
  // Only a page of this account's own: one another account planted (in a
  // folder it may write) would pass on what it chose, writable by it, say.
  struct stat page {};
  mode_t mode = new_page_mode;
  if (::fstatat(descriptor(folder_), to.c_str(), &page, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(page.st_mode) && page.st_uid == ::geteuid()) {
    mode = page.st_mode & 0777;
    // Not every account may give it that group: the bits are kept either way.
    if (::fchown(fd, static_cast<uid_t>(-1), page.st_gid) != 0) errno = 0;
  }
  if (::fsync(fd) != 0 || ::fchmod(fd, mode) != 0) {
    error = static_cast<ErrorCode>(errno);
    return false;
  }
  // The name must still be this file: another account that may write the
  // folder could have put something else there.
  if (!names_file(from, file.identity())) {
    error = ENOENT;
    return false;
  }
  if (::renameat(descriptor(folder_), from.c_str(), descriptor(folder_), to.c_str()) != 0) {
    error = static_cast<ErrorCode>(errno);
    return false;
  }
  // Some file systems keep no record of a folder's own changes: no matter.
  (void)::fsync(descriptor(folder_));
  return true;
}

void WebFolder::remove(const std::string& name) const {
  (void)::unlinkat(descriptor(folder_), name.c_str(), 0);
}

std::vector<std::string> WebFolder::names_starting(const std::string& prefix) const {
  std::vector<std::string> names;
  // A descriptor of its own: reading a listing moves its position.
  Listing listing(::openat(descriptor(folder_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  while (const dirent* entry = listing.next()) {
    const std::string name = entry->d_name;
    if (name.starts_with(prefix)) names.push_back(name);
  }
  return names;
}

void WebFolder::remove_if_abandoned(const std::string& name) const {
  struct stat status {};
  const Opened opened =
      take_descriptor(::openat(descriptor(folder_), name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY),
                      status);
  const File& file = opened.file;
  // A run that still writes it holds its lock.
  if (file.is_open() && file.is_regular_file() && status.st_uid == ::geteuid() &&
      ::flock(descriptor(file), LOCK_EX | LOCK_NB) == 0 && names_file(name, file.identity())) {
    remove(name);
  }
}

}  // namespace publish
