// Creating the page file of a run.
#include "page_file.h"

#include <array>
#include <cstring>
#include <string>

#include "ascii.h"

namespace report {
namespace {

// The most of an existing file looked at before it is replaced.
constexpr std::size_t page_check_size = 4096;

PageCreation refused(PageRefusal why) { return {std::nullopt, why}; }

// Whether `path` names one of the BBS's own data files, which end in ".bbs"
// in any case, as the system would store the name.
bool names_bbs_file(const platform::Path& path) {
  const platform::Path name = platform::name_as_stored(path);
  constexpr std::string_view suffix = ".bbs";
  if (name.size() < suffix.size()) return false;
  const std::size_t start = name.size() - suffix.size();
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (ascii_lower(name[start + i]) != static_cast<platform::Path::value_type>(suffix[i])) {
      return false;
    }
  }
  return true;
}

// What a lock that was not taken means for the run: nothing to go on
// (without a lock where the file system keeps none), or why it is refused.
std::optional<PageRefusal> refusal_of(platform::RunLock lock) {
  switch (lock) {
    case platform::RunLock::taken:
    case platform::RunLock::not_supported:
      return std::nullopt;
    case platform::RunLock::held_by_other:
      return PageRefusal::in_use;
    case platform::RunLock::failed:
      break;
  }
  return PageRefusal::failed;
}

}  // namespace

platform::RunLock lock_for_run_within(platform::File& file, std::chrono::milliseconds patience) {
  constexpr unsigned retry_milliseconds = 100;
  const auto give_up = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const platform::RunLock lock = platform::try_lock_for_run(file);
    if (lock != platform::RunLock::held_by_other || std::chrono::steady_clock::now() >= give_up) {
      return lock;
    }
    platform::pause(retry_milliseconds);
  }
}

PageCreation create_page_file(const platform::Path& path, const platform::FileIdentity& data_file,
                              std::size_t buffer_size, std::chrono::milliseconds lock_patience) {
  // Never created or cut, whatever it holds: an empty callers log would pass
  // for a page. Nor reached through a link.
  if (names_bbs_file(path) || names_bbs_file(platform::resolved_path(path))) {
    return refused(platform::same_file(platform::identity_at(path), data_file)
                       ? PageRefusal::names_data_file
                       : PageRefusal::not_a_page);
  }
  platform::Opened target = platform::open_for_writing(path);
  platform::File& file = target.file;
  if (!file.is_open()) return refused(PageRefusal::failed);
  if (platform::same_file(file.identity(), data_file)) return refused(PageRefusal::names_data_file);

  // The file standard output or standard error goes to is written through
  // that handle and never cut, but locked like any page, so that a run
  // writing the same file by name never mixes with it. Not when the page
  // itself was given the handle's descriptor, that handle having been closed.
  platform::File standard_files[] = {platform::standard_output(), platform::standard_error()};
  for (platform::File& standard : standard_files) {
    if (file.handle() != standard.handle() &&
        platform::same_file(file.identity(), standard.identity())) {
      if (standard.is_regular_file()) {
        if (const auto refusal = refusal_of(lock_for_run_within(standard, lock_patience))) {
          return refused(*refusal);
        }
      }
      return {PageWriter(std::move(standard), buffer_size)};
    }
  }
  if (!file.is_regular_file()) return {PageWriter(std::move(file), buffer_size)};

  if (const auto refusal = refusal_of(lock_for_run_within(file, lock_patience)))
    return refused(*refusal);
  // A file the permissions let this account write but not read cannot be
  // looked at, and is replaced unseen; any other file that cannot be read
  // is kept, for it may be a data file.
  long long got = -1;
  std::array<char, page_check_size> start{};
  if (target.start_access == platform::Opened::StartAccess::through_handle) {
    got = platform::read_start(file, start.data(), start.size());
    if (got < 0) return refused(PageRefusal::failed);
  } else if (target.start_access == platform::Opened::StartAccess::unavailable) {
    return refused(PageRefusal::failed);
  }
  if (got > 0 && std::memchr(start.data(), '\0', static_cast<std::size_t>(got)) != nullptr) {
    return refused(PageRefusal::not_a_page);
  }
  // A file that is already empty is not cut again: on some file systems
  // the cut alone makes the close wait for the data to reach the disk.
  if (got != 0 && !platform::truncate_to_empty(file)) return refused(PageRefusal::failed);
  return {PageWriter(std::move(file), buffer_size)};
}

std::string refusal_message(PageRefusal refusal, std::string_view data_file_name) {
  switch (refusal) {
    case PageRefusal::names_data_file:
      return "Output file is " + std::string(data_file_name) + "; nothing written\n";
    case PageRefusal::not_a_page:
      return "Output file is not a web page; nothing written\n";
    case PageRefusal::in_use:
      return "Output file is in use by another run; nothing written\n";
    case PageRefusal::failed:
      break;
  }
  return "Can't create output file\n";
}

}  // namespace report
