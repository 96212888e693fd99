// POSIX side of the web folder: every call relative to the folder's own
// descriptor, never following a link at the name.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "page_file.h"
#include "web_folder.h"

namespace publish {
namespace {

int descriptor(Handle handle) { return static_cast<int>(handle); }
int descriptor(const File& file) { return descriptor(file.handle()); }

FileIdentity identity_of(const struct stat& status) {
  return {true, static_cast<std::uint64_t>(status.st_dev),
          static_cast<std::uint64_t>(status.st_ino)};
}

// Readable by everyone, as a web server needs.
constexpr mode_t new_page_mode = 0644;

}  // namespace

bool name_was_taken(ErrorCode error) { return error == EEXIST; }

bool WebFolder::open(const Path& path, WebFolder& folder, ErrorCode& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    error = static_cast<ErrorCode>(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  folder.path_ = path;
  folder.folder_ = File::owned(fd, identity_of(status), false);
  return true;
}

report::platform::PageLock WebFolder::lock_for_run(std::chrono::milliseconds patience) {
  // The folder's own lock: no file of ours in it, whatever path led to it.
  return report::lock_within(folder_, patience);
}

std::string WebFolder::path_of(const std::string& name) const {
  return path_.ends_with('/') ? path_ + name : path_ + '/' + name;
}

report::platform::Opened WebFolder::create_new(const std::string& name) const {
  report::platform::Opened created;
  const int fd = ::openat(descriptor(folder_), name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    created.error = static_cast<ErrorCode>(errno);
    if (fd >= 0) ::close(fd);
    return created;
  }
  // Held while this run lives, so another run can tell it is not left behind.
  // Held already, it is a run's that is removing it as left behind: another
  // name is tried.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    created.error = EEXIST;
    return created;
  }
  created.file = File::owned(fd, identity_of(status), true);
  return created;
}

bool WebFolder::has(const std::string& name) const {
  struct stat status {};
  return ::fstatat(descriptor(folder_), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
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
  struct stat page {};
  mode_t mode = new_page_mode;
  if (::fstatat(descriptor(folder_), to.c_str(), &page, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(page.st_mode)) {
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
  const int listing = ::openat(descriptor(folder_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* folder = ::fdopendir(listing);
  if (folder == nullptr) {
    ::close(listing);
    return names;
  }
  // One thread reads this listing; readdir_r is the deprecated one.
  // cppcheck-suppress readdirCalled
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.starts_with(prefix)) names.push_back(name);
  }
  ::closedir(folder);
  return names;
}

void WebFolder::remove_if_abandoned(const std::string& name) const {
  const int fd = ::openat(descriptor(folder_), name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat status {};
  // A run that still writes it holds its lock.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && names_file(name, identity_of(status))) {
    remove(name);
  }
  ::close(fd);
}

}  // namespace publish
