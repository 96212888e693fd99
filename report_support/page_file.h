// File: page_file.h
//
// Creating the page file of a run: created, or replaced when it exists, but
// never at the cost of the data file being read.
#pragma once

#include <optional>
#include <string_view>

#include "data_file.h"
#include "page_writer.h"

namespace report {

enum class PageCreation {
  created,
  names_data_file,  // the path leads to the data file itself: nothing touched
  not_a_page,       // an existing file that holds a NUL byte: nothing touched
  failed,
};

// The most of an existing file looked at before it is replaced.
inline constexpr std::size_t page_check_size = 4096;

// Creates the page at `path`, or replaces an existing regular file, so that
// `page` holds its writer, with a buffer of `buffer_size` bytes. In order:
// - the data file under any name (the same path, a relative one, a symbolic
//   or a hard link) is refused;
// - the file standard output goes to is not cut: the page is written
//   through standard output itself, after what is already there (the end of
//   the file, when standard output appends);
// - a regular file is first locked for this run: a run already writing it
//   is waited for, and the lock holds until the page is closed;
// - an existing file whose first page_check_size bytes hold a NUL byte is
//   refused, for no page holds one while nearly every data file does (the
//   two paths given the wrong way round); a file that cannot be read is not
//   looked at;
// - a non-empty regular file is cut to length 0. Devices and pipes are
//   written as they are.
// Other programs may read and write the file meanwhile.
PageCreation create_page_file(const char* path, const platform::FileIdentity& data_file,
                              std::optional<PageWriter>& page,
                              std::size_t buffer_size = PageWriter::default_buffer_size);

// create_page_file for a program's run: when the page cannot be made, says
// why on the console in message style ("Can't create output file", that the
// path names `data_file_name`, or that the file is not a web page) and gives
// nothing.
std::optional<PageWriter> create_report_page(const char* path, const DataFile& data_file,
                                             std::string_view data_file_name);

}  // namespace report
