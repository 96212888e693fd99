// File: web_folder/new_page.h
//
// A page as it is published into the web folder: written into a new file
// under a name no other account can guess, beside the page, then renamed
// over the page whole, so a visitor sees either the old page or the new
// one. A page of ours carries our generator line; a file of its name that
// does not, or that is another account's, is never replaced unasked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "page_writer.h"
#include "web_folder/web_folder.h"

namespace publish {

// Why a page was not published, and whether yesterday's page is said to
// stay (not when ours was published and then replaced).
struct Problem {
  std::string reason;
  bool page_kept = true;
};

// The message of `problem` for the page `page_name`: its reason, then what
// became of the page.
std::string said(const WebFolder& folder, const std::string& page_name, const Problem& problem);

// "user.htm kept" when there is yesterday's page, "user.htm not published"
// when there is none.
std::string kept_or_not(const WebFolder& folder, const std::string& page_name);

// Whether the file `name` in the folder is a page of ours: it carries our
// generator line near its start.
bool is_our_page(const WebFolder& folder, const std::string& name);

// The path of the folder's run lock, for messages; empty where the lock is
// no file.
std::string lock_file_of(const WebFolder& folder);

// The new file of one page: removed unless it was published.
class NewFile {
 public:
  NewFile(const WebFolder& folder, std::string name, File file)
      : folder_(folder), name_(std::move(name)), file_(std::move(file)) {}
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  NewFile(NewFile&&) = delete;
  NewFile& operator=(NewFile&&) = delete;
  ~NewFile() {
    if (!published_) folder_.remove(name_);
  }
  const std::string& name() const { return name_; }
  // Hands the file to its writer; the name stays this object's.
  File take_file() { return std::move(file_); }
  bool publish_as(const File& written, const std::string& page_name, ErrorCode& error,
                  Replacing replacing = Replacing::anything, const FileIdentity& that_file = {}) {
    published_ = folder_.publish(written, name_, page_name, error, replacing, that_file);
    return published_;
  }

 private:
  const WebFolder& folder_;
  std::string name_;
  File file_;
  bool published_ = false;
};

// Creates the new file of the page `page_name`, under a name no file had.
std::optional<Problem> create_new_file(const WebFolder& folder, const std::string& page_name,
                                       std::optional<NewFile>& new_file);

// Renames the new file, written whole through `page`, over the page.
std::optional<Problem> give_its_name(const WebFolder& folder, NewFile& new_file,
                                     const report::PageWriter& page, const std::string& page_name);

// The same for a page that leaves the operator's own alone: what has the
// name is replaced only while it is the same page of ours, and where there
// was nothing, nothing that appeared meanwhile is. Nothing said and
// nothing published when the name holds the operator's own.
std::optional<Problem> give_its_name_beside_the_operators(const WebFolder& folder,
                                                          NewFile& new_file,
                                                          const report::PageWriter& page,
                                                          const std::string& page_name);

// What has the name of a page that leaves the operator's own alone.
enum class Standing {
  nothing,           // ours is put there, unless something appears meanwhile
  ours,              // a page of ours: replaced, while it is still that file
  operators_own,     // the publishing account's or root's, not ours: left alone, unsaid
  another_accounts,  // any other account's, whatever it holds: left alone, and said
};

struct PageStanding {
  Standing standing = Standing::nothing;
  FileIdentity identity;
  std::string problem;  // another account's: what it is and whose, as said
};

// What has the name `name` now, the entry itself looked at.
PageStanding standing_of(const WebFolder& folder, const std::string& name);

// Removes what runs killed part way left of the page's new files.
void tidy_up(const WebFolder& folder, const std::string& page_name);

// The pages whose names start with `prefix` that new files in the folder
// are of: "user-2.htm" for ".user-2.htm.0123456789abcdef.new".
std::vector<std::string> pages_of_new_files(const WebFolder& folder, const std::string& prefix);

}  // namespace publish
