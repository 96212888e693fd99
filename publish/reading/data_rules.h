// File: data_rules.h
//
// What a data file must be to make a page from, by the one rule of what a
// file is (record_layouts/data_file_kind.h): the layout its records are
// read in, or why no page is made from it.
#pragma once

#include <optional>
#include <string>

#include "data_file.h"
#include "data_file_kind.h"
#include "platform.h"
#include "record_layout.h"

namespace publish {

// A data file as it was looked at before its reading.
struct DataLook {
  report::DataFile& data;
  const report::platform::FileState& state;  // taken as it was looked at
  std::string path;                          // for messages
  report::platform::Path other_path;         // the run's other data file, to tell a mix-up
};

// What a data file can make its page from.
struct DataCheck {
  const layout::Layout* records = nullptr;  // the layout its records are read in
  std::optional<std::string> problem;       // why it makes no page
};

// A kind of data file.
struct DataRule {
  const char* record_noun;  // "calls", in messages
  DataCheck (*check)(const DataLook& look);
  bool every_record_marked;  // each record carries the mark its layout puts in every one
  // A run of user records' marks anywhere among its records refuses it, as
  // it would in its head (layout::UserMarkTracker).
  bool no_run_of_user_marks;
};

// The user file: whole records of the layout its first record's length mark
// names, and at least one of them (the BBS always holds its sysop).
extern const DataRule user_file_rule;

// The callers log: whole calls, and no user file of either layout.
extern const DataRule callers_log_rule;

}  // namespace publish
