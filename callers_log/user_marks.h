// File: user_marks.h
//
// A user file given as the callers log, told by the length marks of its
// records (record_layouts/data_file_kind.h) wherever they lie in the file:
// read 128 bytes at a time, its records would put parts of users' passwords
// into a page.
#pragma once

#include <optional>

#include "data_file.h"
#include "data_file_kind.h"
#include "platform.h"

namespace callers_log {

// Hands `tracker` the bytes of the regular file `calls` from byte `from` up
// to byte `to` or its end, whichever comes first, read where they lie a
// block at a time; the reading of the records goes on where it was, as if
// nothing had been read. Nothing when done, else the system's why.
std::optional<report::platform::ErrorCode> watch_for_user_marks(report::DataFile& calls,
                                                                unsigned long long from,
                                                                unsigned long long to,
                                                                layout::UserMarkTracker& tracker);

// What a look at a callers log before its page is made found.
struct LogLook {
  bool user_file = false;
  std::optional<report::platform::ErrorCode> unread;  // the file could not be looked at whole
};

// Looks at the callers log `calls` before any record is taken: its head, by
// the rule of layout::user_file_by_head, which every file shows before its
// page is made, a pipe's too; and the rest of a regular file for a run of
// marks, so that no page is made of a user file whose head was lost. A pipe
// or a device cannot be read twice: past its head it is not looked at.
LogLook look_at_log(report::DataFile& calls);

}  // namespace callers_log
