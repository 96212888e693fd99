// File: user_listing.h
//
// The User Listing page: the frame around a table of eight columns, one row
// per user.
#pragma once

#include "data_file.h"
#include "page_writer.h"
#include "record_filter.h"
#include "record_layout.h"

namespace user_listing {

// Writes the whole User Listing page: the frame, the table and one row for
// each whole record left in `users`, read as records of `records` (one of
// the user file's layouts; the same page from either). The reading stops
// early once a write to `page` has failed, since nothing more can reach the
// file. Only the records `filter` lets through are rows; without one, every
// one.
void write_page(report::DataFile& users, report::PageWriter& page, const layout::Layout& records,
                const report::RecordFilter& filter = {});

}  // namespace user_listing
