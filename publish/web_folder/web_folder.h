// File: web_folder.h
//
// The system calls of publishing into a web folder that other accounts may
// write too: every name is taken inside the open folder, a new file is
// created only where no name was, and nothing is ever reached through a
// link planted there.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"

namespace publish {

using report::platform::ErrorCode;
using report::platform::File;
using report::platform::FileIdentity;
using report::platform::Handle;
using report::platform::Path;

// Whether `error` says a name was already taken.
bool name_was_taken(ErrorCode error);

struct OpenedWebFolder;

// The run lock's file in the web folder (POSIX): made by the first run,
// never removed, for removing it would let two runs each lock a file of
// that name.
inline constexpr char run_lock_name[] = ".quorix-publish.lock";

// What became of a run's try to take the web folder for itself.
struct FolderLock {
  report::platform::RunLock lock = report::platform::RunLock::failed;
  ErrorCode error = 0;   // failed: why
  long long holder = 0;  // held by another run: its process, as its lock says; 0: not told
};

// What a name in the folder is, the entry itself (a link is not followed).
enum class EntryKind { none, regular_file, symbolic_link, fifo, folder, other };

struct FolderEntry {
  EntryKind kind = EntryKind::none;
  FileIdentity identity;
  // Whether it is the publishing account's or root's (on Windows always: a
  // file's owner is not asked there).
  bool of_this_account_or_root = true;
  std::string owner_name;           // its owner's account name; empty when it has none
  unsigned long long owner_id = 0;  // its owner's number
};

// What a page published may take the place of.
enum class Replacing {
  anything,   // whatever file has the page's name
  nothing,    // only where nothing has the name
  that_file,  // only the file given, still at the name
};

// An open folder, and the path it was opened by (for messages).
class WebFolder {
 public:
  // Opens the folder at `path`: nothing when it is missing or not a folder,
  // with the system's why.
  static OpenedWebFolder open(const Path& path);

  // The folder's path, and that of `name` in it, for messages.
  std::string path() const { return report::platform::printable(path_); }
  std::string path_of(const std::string& name) const;

  // Names the folder, whatever path led to it.
  const FileIdentity& identity() const { return folder_.identity(); }

  // Keeps other runs of ours out of the folder until this one ends, waiting
  // up to `patience` for one that is in it. Only the publishing account can
  // hold it: on POSIX it is run_lock_name in the folder, a file of that
  // account's own that no other may read, with no other name (anything else
  // there is never written, and a new lock file takes its place); on
  // Windows a mutex named after the folder.
  FolderLock lock_for_run(std::chrono::milliseconds patience);
  // Whether the lock is run_lock_name, a file in the folder (not on Windows).
  static const bool lock_is_a_file;

  // Creates `name` new, for reading and writing, only this account and no
  // other process of ours able to use it until it is published: fails when
  // anything at all has that name.
  report::platform::Opened create_new(const std::string& name) const;

  // Whether anything has the name `name`.
  bool has(const std::string& name) const;

  // What has the name `name`, the entry itself looked at.
  FolderEntry entry(const std::string& name) const;

  // The first `size` bytes (fewer when it is shorter) of the regular file
  // `name`, the name itself opened (a link is not followed); nothing when
  // it cannot be read.
  std::string start_of(const std::string& name, std::size_t size) const;

  // Whether `name` is the file `file` names, the name itself looked at (a
  // link is not followed).
  bool names_file(const std::string& name, const FileIdentity& file) const;

  // Writes `file` (created by create_new as `from`) to the disk, gives it
  // the permission bits (and the group, where this account may) of the file
  // `to` names, or 0644 for a new page whatever the umask, so that a web
  // server can read it; then renames it to `to`, taking the place of what
  // `replacing` allows (`that_file` names the file for Replacing::that_file);
  // anything else at `to` fails it with an error name_was_taken knows. The
  // folder's record of it too is made to last.
  bool publish(const File& file, const std::string& from, const std::string& to, ErrorCode& error,
               Replacing replacing = Replacing::anything, const FileIdentity& that_file = {}) const;

  // Removes `name`.
  void remove(const std::string& name) const;

  // Every name in the folder, or why it could not be listed (an account
  // that may read the folder but not search it, say).
  struct Names {
    std::vector<std::string> names;
    ErrorCode error = 0;  // 0 when listed
  };
  Names listed_names() const;

  // The names in the folder that start with `prefix`: none when it cannot
  // be listed.
  std::vector<std::string> names_starting(const std::string& prefix) const {
    std::vector<std::string> names;
    for (std::string& name : listed_names().names) {
      if (name.starts_with(prefix)) names.push_back(std::move(name));
    }
    return names;
  }

  // Removes `name` when it is a file of this account that was left behind:
  // a regular file, not a link, that no running process of ours holds.
  void remove_if_abandoned(const std::string& name) const;

 private:
  WebFolder() = default;

  Path path_;
  File folder_;
  // The folder's full path, with a separator at its end, where names are
  // taken by path rather than inside the open folder (Windows; empty
  // elsewhere).
  Path full_path_;
  File run_lock_;  // the run lock's file, or its mutex on Windows
};

// What WebFolder::open gives: the folder, or why not.
struct OpenedWebFolder {
  std::optional<WebFolder> folder;  // nothing when the open failed
  ErrorCode error = 0;
};

}  // namespace publish
