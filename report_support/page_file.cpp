// Creating the page file of a run.
#include "page_file.h"

#include <array>
#include <cstring>
#include <string>

#include "console.h"

namespace report {
namespace {

// The first bytes of the file at `path`, provided the path still leads to
// the file named `expected`: the count read (0 for an empty file), or -1
// when it cannot be read (write-only permission, say) or is another file.
long long read_start(const char* path, const platform::FileIdentity& expected,
                     std::array<char, page_check_size>& start) {
  platform::Handle handle = platform::no_handle;
  platform::FileIdentity identity;
  if (!platform::open_for_reading(path, handle, identity)) return -1;
  long long got = -1;
  if (platform::same_file(identity, expected)) {
    got = platform::read_some(handle, start.data(), start.size());
  }
  (void)platform::close_handle(handle);
  return got;
}

PageCreation refuse(const platform::WriteTarget& target, PageCreation why) {
  (void)platform::close_handle(target.handle);
  return why;
}

}  // namespace

PageCreation create_page_file(const char* path, const platform::FileIdentity& data_file,
                              std::optional<PageWriter>& page, std::size_t buffer_size) {
  platform::WriteTarget target;
  if (!platform::open_for_writing(path, target)) return PageCreation::failed;
  if (platform::same_file(target.identity, data_file)) {
    return refuse(target, PageCreation::names_data_file);
  }
  // Standard output's own file; but not when the page itself was given
  // descriptor 1, standard output having been closed.
  if (target.handle != platform::standard_output() &&
      platform::same_file(target.identity, platform::standard_output_identity())) {
    (void)platform::close_handle(target.handle);
    page.emplace(platform::standard_output(), PageWriter::AtClose::keep_handle_open, buffer_size);
    return PageCreation::created;
  }
  if (target.is_regular_file) {
    if (!platform::lock_page(target.handle)) return refuse(target, PageCreation::failed);
    std::array<char, page_check_size> start{};
    const long long got = read_start(path, target.identity, start);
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
    case PageCreation::failed:
      break;
  }
  (void)write_message("Can't create output file\n");
  return std::nullopt;
}

}  // namespace report
