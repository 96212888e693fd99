// File: listing_page.h
//
// A listing's page, for both listings: the frame around one table with a
// row for each record of a data file (each record a filter shows, when
// given one). Each listing describes itself in a type of its own:
//
//   struct UserListing {
//     using Record = UserRecord;               // filled by Record::decode<layout>
//     using Layouts = report::RecordLayouts<packed, unix_port>;  // its file's layouts
//     using Table = report::Table<...>;        // its columns (listing_table.h)
//     static constexpr std::string_view title = "User Listing";
//     static constexpr std::string_view table_start = "<table ...>\n";
//     static constexpr std::string_view label_open = "<td ...>", label_close = "</td>\n";
//     static constexpr report::PageNotice notice = report::PageNotice::with;
//   };
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "data_file.h"
#include "page_frame.h"
#include "page_writer.h"
#include "record_filter.h"

namespace report {

// The record layouts a listing's data file comes in.
template <const auto&... layouts>
struct RecordLayouts {};

// What writes a listing's page: from `data`, read as records of
// `record_size` bytes (the size of one of the listing's layouts), into
// `page`, showing the records `filter` shows (every one when it is null).
using ListingWriter = void (*)(DataFile& data, PageWriter& page, std::size_t record_size,
                               RecordFilter* filter);

namespace listing_detail {

// The rows of the records left in `data`, read as `records`. One loop for
// each layout, so that no record asks which layout it has; flattened, so
// that the compiler writes each row in its loop rather than calling it.
template <class Listing, const auto& records>
[[gnu::flatten, gnu::noinline]] void write_all_rows(DataFile& data, PageWriter& page) {
  typename Listing::Record record;
  while (!page.failed() && read_record<records>(data, record)) {
    Listing::Table::write_row(page, record);
  }
}

template <class Listing, const auto& records>
[[gnu::flatten, gnu::noinline]] void write_rows_shown(DataFile& data, PageWriter& page,
                                                      RecordFilter& filter) {
  typename Listing::Record record;
  while (!page.failed() && read_record<records>(data, record, filter)) {
    Listing::Table::write_row(page, record);
  }
}

template <class Listing, const auto& records>
void write_rows(DataFile& data, PageWriter& page, RecordFilter* filter) {
  // Without a filter the loop has nothing to ask of each record.
  if (filter == nullptr) {
    write_all_rows<Listing, records>(data, page);
  } else {
    write_rows_shown<Listing, records>(data, page, *filter);
  }
}

template <class Listing, const auto&... layouts>
void write_rows_of_size(RecordLayouts<layouts...> /*listing's*/, DataFile& data, PageWriter& page,
                        std::size_t record_size, RecordFilter* filter) {
  (void)((record_size == layouts.record_size &&
          (write_rows<Listing, layouts>(data, page, filter), true)) ||
         ...);
}

// Decodes each record shown, then copies it to the end of `shown`, which
// was given room for every record left.
template <class Record, const auto& records>
[[gnu::flatten, gnu::noinline]] void read_shown_in(DataFile& data, RecordFilter* filter,
                                                   std::vector<Record>& shown) {
  Record record;
  if (filter == nullptr) {
    while (read_record<records>(data, record)) shown.push_back(record);
  } else {
    while (read_record<records>(data, record, *filter)) shown.push_back(record);
  }
}

}  // namespace listing_detail

// Every record left in `data` that `filter` shows (every one when it is
// null), decoded in the layout of `record_size`, in the file's order: for a
// page that shows them in an order of its own. A record size of none of the
// layouts gives none.
template <class Record, const auto&... layouts>
std::vector<Record> read_shown_records(RecordLayouts<layouts...> /*file's*/, DataFile& data,
                                       std::size_t record_size, RecordFilter* filter) {
  std::vector<Record> shown;
  // Room for the records left, as far as the memory can address them.
  if (record_size > 0) {
    const unsigned long long records_left = data.bytes_left() / record_size + 1;
    shown.reserve(
        static_cast<std::size_t>(std::min<unsigned long long>(records_left, shown.max_size())));
  }
  (void)((record_size == layouts.record_size &&
          (listing_detail::read_shown_in<Record, layouts>(data, filter, shown), true)) ||
         ...);
  return shown;
}

// Writes the whole page of `Listing`, as a ListingWriter does. The reading
// stops early once a write to `page` has failed, since nothing more can
// reach the file. A record size of none of the listing's layouts gives a
// table of no rows.
template <class Listing>
void write_listing_page(DataFile& data, PageWriter& page, std::size_t record_size,
                        RecordFilter* filter) {
  write_page_open(page, Listing::title);
  page.write(Listing::table_start);
  Listing::Table::write_header(page, Listing::label_open, Listing::label_close);
  listing_detail::write_rows_of_size<Listing>(typename Listing::Layouts{}, data, page, record_size,
                                              filter);
  write_page_close(page, Listing::notice);
}

}  // namespace report
