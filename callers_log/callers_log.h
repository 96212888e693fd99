// File: callers_log.h
//
// The Callers Log page: the frame around a table of four columns, one row
// per call.
#pragma once

#include <cstddef>

#include "caller_layout.h"
#include "data_file.h"
#include "page_writer.h"
#include "record_filter.h"

namespace callers_log {

// Writes the whole Callers Log page, as a report::ListingWriter does: one
// row for each whole record left in `calls`, read as records of
// `record_size` bytes, the callers log's one size.
void write_page(report::DataFile& calls, report::PageWriter& page,
                std::size_t record_size = layout::caller::records.record_size,
                report::RecordFilter* filter = nullptr);

}  // namespace callers_log
