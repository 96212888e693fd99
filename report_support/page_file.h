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
  failed,
};

// Creates the page at `path`, or cuts an existing regular file to length 0,
// but only after making sure it is not the data file under another name
// (the same path, a relative one, a symbolic or a hard link). Devices and
// pipes are written as they are. Other programs may read and write the file
// meanwhile. On success `page` holds the writer, with a buffer of
// `buffer_size` bytes.
PageCreation create_page_file(const char* path, const platform::FileIdentity& data_file,
                              std::optional<PageWriter>& page,
                              std::size_t buffer_size = PageWriter::default_buffer_size);

// create_page_file for a program's run: when the page cannot be made, says
// why on the console in message style ("Can't create output file", or that
// the path names `data_file_name`) and gives nothing.
std::optional<PageWriter> create_report_page(const char* path, const DataFile& data_file,
                                             std::string_view data_file_name);

}  // namespace report
