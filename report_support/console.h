// File: console.h
//
// The console: standard output, written in binary like a page, so every LF
// reaches the screen, file or pipe as CR LF and no other byte changes.
#pragma once

#include <string_view>

namespace report {

// Writes `text` unchanged. True when standard output took all of it.
bool write_plain(std::string_view text);

// Writes `text` and then one more LF, so an empty line follows it. The result
// is that of `text` alone.
bool write_message(std::string_view text);

// Makes a write that fails end as a failed write, with the program going on
// to report it, instead of ending the process by a signal (a pipe whose
// reader has gone, a file size limit). Called first thing in each program.
void report_failed_writes_as_errors();

}  // namespace report
