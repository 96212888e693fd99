// File: site/listing_pages.h
//
// The board's site's two listings, in the site's frame: the User Listing,
// sorted by name, and the Callers Log, newest call first. Each reads its
// data file as a report::ListingWriter does, through the filter given. A
// listing of more rows than a phone is served well on one page takes as
// many pages as it needs, named after its first: user.htm, user-2.htm, ...
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "data_file.h"
#include "page_writer.h"
#include "record_filter.h"
#include "site/site_frame.h"

namespace publish {

// The most rows one page of a listing holds: a board of 2,000 users lists
// them on one page, which a phone loads in two seconds on a slow link.
inline constexpr std::size_t rows_per_page = 2000;

// The pages a listing is written into, each made as the listing asks.
class ListingPages {
 public:
  // Page `number` (1 for the first) in a new file, or null when it cannot
  // be made (the reason kept by the maker).
  virtual report::PageWriter* open_page(std::size_t number) = 0;
  // The table the pages convert record text by; null: as stored.
  virtual const report::Utf8Table* utf8_table() const = 0;
  virtual ~ListingPages() = default;

 protected:
  ListingPages() = default;
  ListingPages(const ListingPages&) = default;
  ListingPages& operator=(const ListingPages&) = default;
  ListingPages(ListingPages&&) = default;
  ListingPages& operator=(ListingPages&&) = default;
};

// The name of page `number` of the listing whose first page is
// `first_page`: "user.htm" for 1, "user-2.htm" for 2.
std::string page_file_name(std::string_view first_page, std::size_t number);
// Which page of the listing whose first page is `first_page` the file
// `name` is, when it is one of its later pages' names: 2 for "user-2.htm".
std::optional<std::size_t> later_page_number(std::string_view first_page, std::string_view name);

// How many pages `rows` rows take: at least one, for a listing of none.
inline std::size_t pages_for(std::size_t rows) {
  return rows == 0 ? 1 : (rows + rows_per_page - 1) / rows_per_page;
}

using SiteListingWriter = void (*)(report::DataFile& data, ListingPages& pages,
                                   std::size_t record_size, report::RecordFilter* filter,
                                   const SiteFacts& site);

// The users shown, sorted by name: ASCII letters in either case as one,
// every other letter by its Unicode code point, users of the same name in
// the file's order. Each user's security level only with
// SiteFacts::security_levels.
void write_site_user_listing(report::DataFile& users, ListingPages& pages, std::size_t record_size,
                             report::RecordFilter* filter, const SiteFacts& site);

// The calls shown, the log's records in reverse order: newest first, as the
// BBS appends each call at its logoff.
void write_site_callers_log(report::DataFile& calls, ListingPages& pages, std::size_t record_size,
                            report::RecordFilter* filter, const SiteFacts& site);

}  // namespace publish
