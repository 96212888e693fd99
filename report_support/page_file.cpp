// Creating the page file of a run.
#include "page_file.h"

#include <string>

#include "console.h"

namespace report {

PageCreation create_page_file(const char* path, const platform::FileIdentity& data_file,
                              std::optional<PageWriter>& page, std::size_t buffer_size) {
  platform::WriteTarget target;
  if (!platform::open_for_writing(path, target)) return PageCreation::failed;
  if (platform::same_file(target.identity, data_file)) {
    (void)platform::close_handle(target.handle);
    return PageCreation::names_data_file;
  }
  // A file that is already empty is not cut again: on some file systems the
  // cut alone makes the close wait for the data to reach the disk.
  if (target.is_regular_file && target.size != 0 && !platform::truncate_to_empty(target.handle)) {
    (void)platform::close_handle(target.handle);
    return PageCreation::failed;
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
      (void)write_message("Output file is " + std::string(data_file_name) +
                          "; nothing written\n");
      return std::nullopt;
    case PageCreation::failed:
      break;
  }
  (void)write_message("Can't create output file\n");
  return std::nullopt;
}

}  // namespace report
