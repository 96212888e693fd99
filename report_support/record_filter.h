// File: record_filter.h
//
// Which records of a data file a page shows. ROSTRIX and CALTRIX show every
// one; quorix-publish leaves out the users who asked not to be listed.
#pragma once

#include <span>

namespace report {

// Sees each record's bytes, in the file's order, before it is decoded (and
// may learn from them in `context`); every record is shown when `shows` is
// null.
struct RecordFilter {
  bool (*shows)(void* context, std::span<const unsigned char> record) = nullptr;
  void* context = nullptr;

  bool lets_through(std::span<const unsigned char> record) const {
    return shows == nullptr || shows(context, record);
  }
};

}  // namespace report
