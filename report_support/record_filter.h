// File: record_filter.h
//
// Which records of a data file a page shows. ROSTRIX and CALTRIX give no
// filter and show every record; quorix-publish leaves out the users who
// asked not to be listed, and their calls.
#pragma once

#include <span>

namespace report {

// Sees each record's bytes, in the file's order, before it is decoded, and
// says whether its row is shown.
class RecordFilter {
 public:
  virtual bool shows(std::span<const unsigned char> record) = 0;
  virtual ~RecordFilter() = default;

 protected:
  RecordFilter() = default;
  RecordFilter(const RecordFilter&) = default;
  RecordFilter& operator=(const RecordFilter&) = default;
  RecordFilter(RecordFilter&&) = default;
  RecordFilter& operator=(RecordFilter&&) = default;
};

}  // namespace report
