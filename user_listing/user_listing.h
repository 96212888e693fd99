// File: user_listing.h
//
// The User Listing page: the frame around a table of eight columns, one row
// per user.
#pragma once

#include <cstddef>

#include "data_file.h"
#include "page_writer.h"
#include "record_filter.h"

namespace user_listing {

// Writes the whole User Listing page, as a report::ListingWriter does: one
// row for each whole record left in `users`, read as records of
// `record_size` bytes, the size of one of the user file's layouts (the same
// page from either).
void write_page(report::DataFile& users, report::PageWriter& page, std::size_t record_size,
                report::RecordFilter* filter = nullptr);

}  // namespace user_listing
