// The run lock of a web folder on POSIX: the file run_lock_name, used only
// when it is a regular file of the publishing account's, 0600, with no other
// name. Whatever else has that name (a link, a FIFO, another account's file,
// one other accounts could open while it was readable, another name of a
// data file) is never written, cut or given another mode: a new lock file
// takes its place.
//
// Taking turns rests on two rules. Every lock file a run puts in place is
// locked from the moment it is created, so a run that puts its own in place
// of a proper lock file (another run did the same a moment earlier) finds
// the displaced one beside it, and waits until that one's holder lets go.
// And a run holds the lock only once the name still leads to the file it
// locked, after locking it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "page_file.h"
#include "platform_native.h"
#include "web_folder/unguessable_name.h"
#include "web_folder/web_folder.h"

namespace publish {
namespace {

using report::platform::descriptor;
using report::platform::Opened;
using report::platform::RunLock;
using report::platform::take_descriptor;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Whether `status` is a file fit to be the run lock: a regular file of this
// account's, which no other account can open (and so hold), and no other
// name reaches (another name could be a data file's).
bool fit_for_lock(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & 07777) == 0600 && status.st_nlink == 1;
}

// The patience left until `give_up`.
milliseconds left_until(steady_clock::time_point give_up) {
  const auto left = std::chrono::ceil<milliseconds>(give_up - steady_clock::now());
  return std::max(left, milliseconds(0));
}

// The process a held lock's file names, as the run that took it wrote there.
long long holder_of(const File& lock) {
  char text[24] = {};
  const long long got = report::platform::read_start(lock, text, sizeof text - 1);
  long long holder = 0;
  for (long long at = 0; at < got && text[at] >= '0' && text[at] <= '9'; ++at) {
    holder = holder * 10 + (text[at] - '0');
  }
  return holder;
}

// What one try at the lock came to: the lock (held, or why not), or nothing
// when the name changed under it and the run starts again.
struct LockTry {
  std::optional<FolderLock> outcome;
  File file;  // the locked file, when taken (or locks are not kept here)
};

LockTry try_again() { return {}; }
LockTry ended(RunLock lock, ErrorCode error = 0, long long holder = 0) {
  return {FolderLock{lock, error, holder}, File()};
}

// Whether `name` in the folder `folder` still leads to `locked`, with no
// other name: else another file took its place before the lock was taken.
bool still_at_its_name(int folder, const File& locked) {
  struct stat at_name {};
  struct stat opened {};
  return ::fstatat(folder, run_lock_name, &at_name, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(descriptor(locked), &opened) == 0 &&
         report::platform::same_file(report::platform::identity_of(at_name), locked.identity()) &&
         opened.st_nlink == 1;
}

// Locks `file`, the lock file found or made at the name, waiting up to
// `patience`; held, it must still be at its name.
LockTry lock_file_at_name(int folder, File file, milliseconds patience) {
  const RunLock lock = report::lock_for_run_within(file, patience);
  switch (lock) {
    case RunLock::taken:
      if (!still_at_its_name(folder, file)) return try_again();
      return {FolderLock{RunLock::taken}, std::move(file)};
    case RunLock::not_supported:
      return {FolderLock{RunLock::not_supported}, std::move(file)};
    case RunLock::held_by_other:
      return ended(lock, 0, holder_of(file));
    case RunLock::failed:
      break;
  }
  return ended(RunLock::failed, static_cast<ErrorCode>(errno));
}

// Removes the entry `name`, whatever it is: what a new lock file took the
// place of. An empty folder goes too; any other stays under its new name.
void remove_displaced(int folder, const std::string& name) {
  if (::unlinkat(folder, name.c_str(), 0) != 0)
    (void)::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

// Puts a new lock file, locked already, in the place of what has the name
// now (not fit for the lock), then takes it as the lock file found there.
LockTry replace_lock_file(int folder, steady_clock::time_point give_up) {
  const std::string new_name = std::string(run_lock_name) + "." + unguessable_part();
  struct stat status {};
  Opened created =
      take_descriptor(::openat(folder, new_name.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600),
                      status);
  if (!created.file.is_open()) {
    return created.error == EEXIST ? try_again() : ended(RunLock::failed, created.error);
  }
  File& made = created.file;
  // Whatever the umask took away.
  if (::fchmod(descriptor(made), 0600) != 0 ||
      report::platform::try_lock_for_run(made) == RunLock::failed) {
    const ErrorCode error = static_cast<ErrorCode>(errno);
    (void)::unlinkat(folder, new_name.c_str(), 0);
    return ended(RunLock::failed, error);
  }
  // In one step, so the name never goes missing, and what it had is kept
  // under the new name, to be looked at.
  if (::renameat2(folder, new_name.c_str(), folder, run_lock_name, RENAME_EXCHANGE) != 0) {
    const int error = errno;
    (void)::unlinkat(folder, new_name.c_str(), 0);
    switch (error) {
      case ENOENT:  // gone meanwhile: made anew at the name
        return try_again();
      case EINVAL:
      case ENOSYS:
        return ended(RunLock::failed, report::platform::lock_not_replaceable_here);
      case EPERM:
      case EACCES:  // another account's, in a folder with the sticky bit
        return ended(RunLock::failed, report::platform::not_this_accounts_file);
      default:
        return ended(RunLock::failed, static_cast<ErrorCode>(error));
    }
  }
  // A proper lock file displaced is another run's, just put in place: its
  // holder is waited for (it may have taken it as the lock already).
  struct stat displaced {};
  if (::fstatat(folder, new_name.c_str(), &displaced, AT_SYMLINK_NOFOLLOW) == 0 &&
      fit_for_lock(displaced)) {
    Opened other = take_descriptor(
        ::openat(folder, new_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC), status);
    remove_displaced(folder, new_name);
    if (other.file.is_open()) {
      const RunLock waited = report::lock_for_run_within(other.file, left_until(give_up));
      if (waited == RunLock::held_by_other) return ended(waited, 0, holder_of(other.file));
    }
  } else {
    remove_displaced(folder, new_name);
  }
  // Locked already: taken at once, and looked at as any other.
  return lock_file_at_name(folder, std::move(made), left_until(give_up));
}

// One try at the lock: the file at the name locked when it is fit for it,
// made when there is none, else replaced.
LockTry try_run_lock(int folder, steady_clock::time_point give_up) {
  struct stat status {};
  // Opened for reading only, whatever it is: never a data file for writing.
  Opened opened = take_descriptor(
      ::openat(folder, run_lock_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY),
      status);
  if (opened.file.is_open() && fit_for_lock(status)) {
    return lock_file_at_name(folder, std::move(opened.file), left_until(give_up));
  }
  if (!opened.file.is_open() && opened.error == ENOENT) {
    Opened made = take_descriptor(
        ::openat(folder, run_lock_name,
                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600),
        status);
    if (!made.file.is_open()) {
      return made.error == EEXIST ? try_again() : ended(RunLock::failed, made.error);
    }
    // Whatever the umask took away; a run that meets it before then
    // replaces it, to no harm.
    if (::fchmod(descriptor(made.file), 0600) != 0) {
      return ended(RunLock::failed, static_cast<ErrorCode>(errno));
    }
    return lock_file_at_name(folder, std::move(made.file), left_until(give_up));
  }
  // Looked at as an entry: it may be one no open reaches (a link, a file
  // this account may not read).
  if (!opened.file.is_open() &&
      ::fstatat(folder, run_lock_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? try_again() : ended(RunLock::failed, static_cast<ErrorCode>(errno));
  }
  if (S_ISDIR(status.st_mode)) return ended(RunLock::failed, EISDIR);
  return replace_lock_file(folder, give_up);
}

// Writes this run's process number into its lock file, for the runs that
// find it held. Through a descriptor of the locked file itself (opened for
// reading), never by its name again.
void write_holder(const File& lock) {
  const std::string reopened = "/proc/self/fd/" + std::to_string(descriptor(lock));
  struct stat status {};
  const Opened writable = take_descriptor(
      ::open(reopened.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK), status);
  // Without /proc the holder goes unsaid.
  if (!writable.file.is_open() ||
      !report::platform::same_file(writable.file.identity(), lock.identity())) {
    return;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  const int fd = descriptor(writable.file);
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) errno = 0;
}

}  // namespace

const bool WebFolder::lock_is_a_file = true;

FolderLock WebFolder::lock_for_run(milliseconds patience) {
  // Not the folder's own lock: any account that may read the folder could
  // take that one, and hold every run off.
  const auto give_up = steady_clock::now() + patience;
  // Each new start follows another file taking the name: a handful at most
  // among runs of ours.
  constexpr int most_tries = 16;
  for (int attempt = 1;; ++attempt) {
    LockTry tried = try_run_lock(descriptor(folder_), give_up);
    if (tried.outcome) {
      if (tried.outcome->lock == RunLock::taken) write_holder(tried.file);
      run_lock_ = std::move(tried.file);
      return *tried.outcome;
    }
    if (attempt == most_tries) {
      return {RunLock::failed, report::platform::file_replaced_while_opened};
    }
    if (steady_clock::now() >= give_up) return {RunLock::held_by_other};
  }
}

}  // namespace publish
