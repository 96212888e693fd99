// File: site/listing_pages.h
//
// The board's site's two listings, in the site's frame: the User Listing,
// sorted by name, and the Callers Log, newest call first. Each reads its
// data file as a report::ListingWriter does, through the filter given.
#pragma once

#include <cstddef>

#include "data_file.h"
#include "page_writer.h"
#include "record_filter.h"
#include "site/site_frame.h"

namespace publish {

using SiteListingWriter = void (*)(report::DataFile& data, report::PageWriter& page,
                                   std::size_t record_size, report::RecordFilter* filter,
                                   const SiteFacts& site);

// The users shown, sorted by name: ASCII letters in either case as one,
// every other letter by its Unicode code point, users of the same name in
// the file's order. Each user's security level only with
// SiteFacts::security_levels.
void write_site_user_listing(report::DataFile& users, report::PageWriter& page,
                             std::size_t record_size, report::RecordFilter* filter,
                             const SiteFacts& site);

// The calls shown, the log's records in reverse order: newest first, as the
// BBS appends each call at its logoff.
void write_site_callers_log(report::DataFile& calls, report::PageWriter& page,
                            std::size_t record_size, report::RecordFilter* filter,
                            const SiteFacts& site);

}  // namespace publish
