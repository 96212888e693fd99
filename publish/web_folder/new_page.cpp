// A page as it is published into the web folder.
#include "web_folder/new_page.h"

#include <algorithm>
#include <string_view>

#include "messages.h"
#include "page_frame.h"
#include "web_folder/unguessable_name.h"

namespace publish {
namespace {

// A new page's name: the page's, hidden, then 64 random bits, so no other
// account can plant something at it beforehand: ".user.htm.0123456789abcdef.new".
constexpr std::size_t new_name_digits = unguessable_digits;
constexpr std::string_view new_name_end = ".new";

std::string new_name_start(const std::string& page_name) { return "." + page_name + "."; }

std::string new_file_name(const std::string& page_name) {
  return new_name_start(page_name) + unguessable_part() + std::string(new_name_end);
}

// Whether `name` is one new_file_name makes for `page_name`.
bool is_new_file_name(const std::string& name, const std::string& page_name) {
  const std::string start = new_name_start(page_name);
  if (name.size() != start.size() + new_name_digits + new_name_end.size() ||
      !name.starts_with(start) || !name.ends_with(new_name_end)) {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(start.size()),
                     name.end() - static_cast<std::ptrdiff_t>(new_name_end.size()),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Why the new file was not given the page's name, `error` the rename's.
Problem not_given_its_name(const WebFolder& folder, const NewFile& new_file,
                           const report::PageWriter& page, const std::string& page_name,
                           ErrorCode error) {
  if (!folder.names_file(new_file.name(), page.file().identity())) {
    return {message::new_page_moved(folder.path_of(new_file.name()))};
  }
  return {message::cannot_replace(folder.path_of(page_name), error)};
}

// The page just published, still at its name. Another account that may
// write the folder can replace the page at any moment; a run says so when
// it sees it, rather than claim the page.
std::optional<Problem> still_published(const WebFolder& folder, const report::PageWriter& page,
                                       const std::string& page_name) {
  if (!folder.names_file(page_name, page.file().identity())) {
    return Problem{message::replaced_as_published(folder.path_of(page_name)), false};
  }
  return std::nullopt;
}

// An entry's kind, as a message says it.
const char* said_as_kind(EntryKind kind) {
  switch (kind) {
    case EntryKind::regular_file:
      return "a file";
    case EntryKind::symbolic_link:
      return "a symbolic link";
    case EntryKind::fifo:
      return "a FIFO";
    case EntryKind::folder:
      return "a folder";
    case EntryKind::none:
    case EntryKind::other:
      break;
  }
  return "a special file";
}

}  // namespace

std::string said(const WebFolder& folder, const std::string& page_name, const Problem& problem) {
  return problem.page_kept
             ? message::with_page_kept(problem.reason, page_name, folder.has(page_name))
             : problem.reason;
}

std::string kept_or_not(const WebFolder& folder, const std::string& page_name) {
  return message::kept_or_not(page_name, folder.has(page_name));
}

bool is_our_page(const WebFolder& folder, const std::string& name) {
  // Ours carry it in their head, well within the first kibibytes.
  constexpr std::size_t looked_at = 4096;
  return folder.start_of(name, looked_at).find(report::generator_line) != std::string::npos;
}

std::string lock_file_of(const WebFolder& folder) {
  return WebFolder::lock_is_a_file ? folder.path_of(run_lock_name) : std::string();
}

std::optional<Problem> create_new_file(const WebFolder& folder, const std::string& page_name,
                                       std::optional<NewFile>& new_file) {
  constexpr int name_tries = 8;
  for (int attempt = 1;; ++attempt) {
    std::string name = new_file_name(page_name);
    report::platform::Opened created = folder.create_new(name);
    if (created.file.is_open()) {
      new_file.emplace(folder, std::move(name), std::move(created.file));
      return std::nullopt;
    }
    if (attempt == name_tries || !name_was_taken(created.error)) {
      return Problem{message::cannot_create_new_page(folder.path(), created.error)};
    }
  }
}

std::optional<Problem> give_its_name(const WebFolder& folder, NewFile& new_file,
                                     const report::PageWriter& page, const std::string& page_name) {
  ErrorCode error = 0;
  if (!new_file.publish_as(page.file(), page_name, error)) {
    return not_given_its_name(folder, new_file, page, page_name, error);
  }
  return still_published(folder, page, page_name);
}

// A link of this account's or root's is the operator's own, another
// account's page of ours is that account's.
PageStanding standing_of(const WebFolder& folder, const std::string& name) {
  const FolderEntry entry = folder.entry(name);
  if (entry.kind == EntryKind::none) return {};
  if (!entry.of_this_account_or_root) {
    const std::string whose = entry.owner_name.empty() ? "uid " + std::to_string(entry.owner_id)
                                                       : "account '" + entry.owner_name + "'";
    return {
        Standing::another_accounts, entry.identity,
        message::of_another_account(folder.path_of(name), said_as_kind(entry.kind), whose, name)};
  }
  if (entry.kind == EntryKind::regular_file && is_our_page(folder, name)) {
    return {Standing::ours, entry.identity, {}};
  }
  return {Standing::operators_own, entry.identity, {}};
}

// Looked at again just before, what has the name is judged as any other.
std::optional<Problem> give_its_name_beside_the_operators(const WebFolder& folder,
                                                          NewFile& new_file,
                                                          const report::PageWriter& page,
                                                          const std::string& page_name) {
  constexpr int most_looks = 3;
  for (int look = 1;; ++look) {
    const PageStanding now = standing_of(folder, page_name);
    if (now.standing == Standing::operators_own) return std::nullopt;
    if (now.standing == Standing::another_accounts) return Problem{now.problem, false};
    ErrorCode error = 0;
    const Replacing replacing =
        now.standing == Standing::ours ? Replacing::that_file : Replacing::nothing;
    if (new_file.publish_as(page.file(), page_name, error, replacing, now.identity)) {
      return still_published(folder, page, page_name);
    }
    if (!name_was_taken(error) || look == most_looks) {
      return not_given_its_name(folder, new_file, page, page_name, error);
    }
  }
}

void tidy_up(const WebFolder& folder, const std::string& page_name) {
  for (const std::string& name : folder.names_starting(new_name_start(page_name))) {
    if (is_new_file_name(name, page_name)) folder.remove_if_abandoned(name);
  }
}

std::vector<std::string> pages_of_new_files(const WebFolder& folder, const std::string& prefix) {
  std::vector<std::string> pages;
  const std::size_t around_page = new_name_start("").size() + new_name_digits + new_name_end.size();
  std::string hidden_prefix = new_name_start(prefix);
  hidden_prefix.pop_back();  // ".user-", for ".user-2.htm..." and the like
  for (const std::string& name : folder.names_starting(hidden_prefix)) {
    if (name.size() <= around_page) continue;
    std::string page = name.substr(1, name.size() - around_page);
    if (is_new_file_name(name, page)) pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace publish
