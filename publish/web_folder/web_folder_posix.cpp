// POSIX side of the web folder: every call relative to the folder's own
// descriptor, never following a link at the name.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform_native.h"
#include "web_folder/web_folder.h"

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

// The account name of `owner`; empty when it has none here.
std::string account_name(uid_t owner) {
  constexpr std::size_t room = std::size_t{16} * 1024;
  std::vector<char> buffer(room);
  passwd account{};
  passwd* found = nullptr;
  if (::getpwuid_r(owner, &account, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || account.pw_name == nullptr) {
    return {};
  }
  return account.pw_name;
}

EntryKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::regular_file;
  if (S_ISLNK(mode)) return EntryKind::symbolic_link;
  if (S_ISFIFO(mode)) return EntryKind::fifo;
  if (S_ISDIR(mode)) return EntryKind::folder;
  return EntryKind::other;
}

// Renames `from` to `to` in `folder` only where nothing has the name `to`;
// where the file system has no such rename, by a second name then the
// first one's removal. Fails with EEXIST when something has it.
bool rename_where_nothing_is(int folder, const std::string& from, const std::string& to,
                             ErrorCode& error) {
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) {
    error = static_cast<ErrorCode>(errno);
    return false;
  }
  if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) {
    error = static_cast<ErrorCode>(errno);
    return false;
  }
  // Left behind, the new name is tidied up by the next run.
  (void)::unlinkat(folder, from.c_str(), 0);
  return true;
}

}  // namespace

bool name_was_taken(ErrorCode error) { return error == EEXIST; }

OpenedWebFolder WebFolder::open(const Path& path) {
  struct stat status {};
  Opened opened = take_descriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), status);
  if (!opened.file.is_open()) return {std::nullopt, opened.error};
  WebFolder folder;
  folder.path_ = path;
  folder.folder_ = std::move(opened.file);
  return {std::move(folder), 0};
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

FolderEntry WebFolder::entry(const std::string& name) const {
  struct stat status {};
  if (::fstatat(descriptor(folder_), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return {};
  FolderEntry found;
  found.kind = kind_of(status.st_mode);
  found.identity = identity_of(status);
  found.of_this_account_or_root = status.st_uid == ::geteuid() || status.st_uid == 0;
  found.owner_id = status.st_uid;
  if (!found.of_this_account_or_root) found.owner_name = account_name(status.st_uid);
  return found;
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
                        ErrorCode& error, Replacing replacing,
                        const FileIdentity& that_file) const {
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
  // Looked at again after the slow part: something else may have been put
  // at `to` meanwhile, and is then left alone.
  if (replacing == Replacing::that_file && !names_file(to, that_file)) {
    error = EEXIST;
    return false;
  }
  if (replacing == Replacing::nothing) {
    if (!rename_where_nothing_is(descriptor(folder_), from, to, error)) return false;
  } else if (::renameat(descriptor(folder_), from.c_str(), descriptor(folder_), to.c_str()) != 0) {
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

WebFolder::Names WebFolder::listed_names() const {
  Names listed;
  // A descriptor of its own: reading a listing moves its position.
  const int fd = ::openat(descriptor(folder_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    listed.error = static_cast<ErrorCode>(errno);
    return listed;
  }
  Listing listing(fd);
  while (const dirent* entry = listing.next()) listed.names.emplace_back(entry->d_name);
  return listed;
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
