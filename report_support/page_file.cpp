// Creating the page file of a run.
#include "page_file.h"

#include <array>
#include <cstring>
#include <string>

#include "console.h"

namespace report {
namespace {

PageCreation refuse(const platform::WriteTarget& target, PageCreation why) {
  (void)platform::close_handle(target.handle);
  return why;
}

// Takes the page's lock, trying again while another run holds it, for up to
// `patience`.
platform::PageLock lock_within(platform::Handle handle, std::chrono::milliseconds patience) {
  constexpr unsigned retry_milliseconds = 100;
  const auto give_up = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const platform::PageLock lock = platform::try_lock_page(handle);
    if (lock != platform::PageLock::held_by_other || std::chrono::steady_clock::now() >= give_up) {
      return lock;
    }
    platform::pause(retry_milliseconds);
  }
}

// What a lock that was not taken means for the run: `created` to go on
// (without a lock where the file system keeps none), or why it is refused.
PageCreation outcome_of(platform::PageLock lock) {
  switch (lock) {
    case platform::PageLock::taken:
    case platform::PageLock::not_supported:
      return PageCreation::created;
    case platform::PageLock::held_by_other:
      return PageCreation::in_use;
    case platform::PageLock::failed:
      break;
  }
  return PageCreation::failed;
}

struct StandardHandle {
  platform::Handle handle;
  platform::FileIdentity identity;
};

// A page that goes to the file of standard output or standard error is
// written through that handle, locked like any page, so that a run writing
// the same file by name never mixes with it.
PageCreation write_through(const StandardHandle& standard, bool is_regular_file,
                           std::chrono::milliseconds lock_patience, std::size_t buffer_size,
                           std::optional<PageWriter>& page) {
  platform::PageLock lock = platform::PageLock::not_supported;
  if (is_regular_file) lock = lock_within(standard.handle, lock_patience);
  const PageCreation outcome = outcome_of(lock);
  if (outcome != PageCreation::created) return outcome;
  page.emplace(standard.handle,
               lock == platform::PageLock::taken ? PageWriter::AtClose::unlock_and_keep_open
                                                 : PageWriter::AtClose::keep_handle_open,
               buffer_size);
  return PageCreation::created;
}

}  // namespace

PageCreation create_page_file(const char* path, const platform::FileIdentity& data_file,
                              std::optional<PageWriter>& page, std::size_t buffer_size,
                              std::chrono::milliseconds lock_patience) {
  platform::WriteTarget target;
  if (!platform::open_for_writing(path, target)) return PageCreation::failed;
  if (platform::same_file(target.identity, data_file)) {
    return refuse(target, PageCreation::names_data_file);
  }
  // Not when the page itself was given the standard handle's descriptor,
  // that handle having been closed.
  const StandardHandle standard_handles[] = {
      {platform::standard_output(), platform::standard_output_identity()},
      {platform::standard_error(), platform::standard_error_identity()},
  };
  for (const StandardHandle& standard : standard_handles) {
    if (target.handle != standard.handle &&
        platform::same_file(target.identity, standard.identity)) {
      (void)platform::close_handle(target.handle);
      return write_through(standard, target.is_regular_file, lock_patience, buffer_size, page);
    }
  }
  if (target.is_regular_file) {
    const PageCreation outcome = outcome_of(lock_within(target.handle, lock_patience));
    if (outcome != PageCreation::created) return refuse(target, outcome);

    // A file the permissions let this account write but not read cannot be
    // looked at, and is replaced unseen; any other file that cannot be read
    // is kept, for it may be a data file.
    long long got = -1;
    std::array<char, page_check_size> start{};
    if (target.start_access == platform::StartAccess::through_handle) {
      got = platform::read_start(target.handle, start.data(), start.size());
      if (got < 0) return refuse(target, PageCreation::failed);
    } else if (target.start_access == platform::StartAccess::unavailable) {
      return refuse(target, PageCreation::failed);
    }
    if (got > 0 && std::memchr(start.data(), '\0', static_cast<std::size_t>(got)) != nullptr) {
      return refuse(target, PageCreation::not_a_page);
    }
    // A file that is already empty is not cut again: on some file systems
    // the cut alone makes the close wait for the data to reach the disk.
    if (got != 0 && !platform::truncate_to_empty(target.handle)) {
      return refuse(target, PageCreation::failed);
    }
  }
  page.emplace(target.handle, PageWriter::AtClose::close_handle, buffer_size);
  return PageCreation::created;
}

std::optional<PageWriter> create_report_page(const char* path, const DataFile& data_file,
                                             std::string_view data_file_name) {
  std::optional<PageWriter> page;
  switch (create_page_file(path, data_file.identity(), page)) {
    case PageCreation::created:
      return page;
    case PageCreation::names_data_file:
      (void)write_message("Output file is " + std::string(data_file_name) + "; nothing written\n");
      return std::nullopt;
    case PageCreation::not_a_page:
      (void)write_message("Output file is not a web page; nothing written\n");
      return std::nullopt;
    case PageCreation::in_use:
      (void)write_message("Output file is in use by another run; nothing written\n");
      return std::nullopt;
    case PageCreation::failed:
      break;
  }
  (void)write_message("Can't create output file\n");
  return std::nullopt;
}

}  // namespace report
