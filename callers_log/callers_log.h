// File: callers_log.h
//
// The Callers Log page: the frame around a table of four columns, one row
// per call.
#pragma once

#include "data_file.h"
#include "page_writer.h"
#include "record_filter.h"

namespace callers_log {

// Writes the whole Callers Log page: the frame, the table and one row for
// each whole record left in `calls`. The reading stops early once a write to
// `page` has failed, since nothing more can reach the file. Only the
// records `filter` lets through are rows; without one, every one.
void write_page(report::DataFile& calls, report::PageWriter& page,
                const report::RecordFilter& filter);
void write_page(report::DataFile& calls, report::PageWriter& page);

}  // namespace callers_log
