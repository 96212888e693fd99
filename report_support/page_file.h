// File: page_file.h
//
// Creating the page file of a run: created, or replaced when it exists, but
// never at the cost of the data file being read.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "page_writer.h"
#include "platform.h"

namespace report {

// Why no page was made.
enum class PageRefusal {
  names_data_file,  // the path leads to the data file itself: nothing touched
  not_a_page,       // an existing file that holds a NUL byte: nothing touched
  in_use,           // another run kept the page for longer than the wait: nothing touched
  failed,
};

// The page made, or why not.
struct PageCreation {
  std::optional<PageWriter> page;
  PageRefusal refusal = PageRefusal::failed;  // when there is no page
};

// How long a run waits for another run that is writing the same page: far
// longer than any run takes (a page of millions of records is written in
// seconds), short enough that a stuck run does not hold up every later one.
inline constexpr std::chrono::milliseconds default_lock_patience = std::chrono::minutes(10);

// Takes `file`'s lock for this run, trying again while another run holds it,
// for up to `patience`.
platform::RunLock lock_for_run_within(platform::File& file, std::chrono::milliseconds patience);

// Creates the page at `path`, or replaces an existing regular file, and
// gives its writer, with a buffer of `buffer_size` bytes. In order:
// - a path ending in ".bbs" (any case), the BBS's own data files, or a link
//   to one, is refused and nothing is created;
// - the data file under any name (the same path, a relative one, a symbolic
//   or a hard link) is refused;
// - the file standard output or standard error goes to is not cut: the page
//   is written through that handle itself, after what is already there (the
//   end of the file, when it appends);
// - a regular file is locked for this run, until the page is closed: a run
//   already writing it is waited for, up to `lock_patience`, and then
//   refused as in use; a file system that keeps no locks is written without;
// - an existing file whose first 4 KiB hold a NUL byte is
//   refused, for no page holds one while nearly every data file does (the
//   two paths given the wrong way round). The start is read through the
//   page's own handle; when it cannot be read the file is refused, unless its
//   permissions let this account write it but not read it;
// - a non-empty regular file is cut to length 0. Devices and pipes are
//   written as they are.
// Other programs may read and write the file meanwhile.
PageCreation create_page_file(const platform::Path& path, const platform::FileIdentity& data_file,
                              std::size_t buffer_size = PageWriter::default_buffer_size,
                              std::chrono::milliseconds lock_patience = default_lock_patience);

// What a program says of `refusal` on the console, the data file being
// called `data_file_name` ("Can't create output file", that the path names
// the data file, that the file is not a web page, or that it is in use).
std::string refusal_message(PageRefusal refusal, std::string_view data_file_name);

}  // namespace report
