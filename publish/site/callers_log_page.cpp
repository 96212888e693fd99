// The site's Callers Log.
#include <span>
#include <string>
#include <vector>

#include "caller_layout.h"
#include "caller_record.h"
#include "listing_page.h"
#include "site/call_rows.h"
#include "site/listing_columns.h"
#include "site/listing_pages.h"

namespace publish {
namespace {

using callers_log::CallerRecord;
using Calls = site_table::CallTable;

using Layouts = report::RecordLayouts<layout::caller::records>;

// Flattened, so that each row is written in the loop rather than called.
[[gnu::flatten, gnu::noinline]] void write_rows_newest_first(report::PageWriter& page,
                                                             std::span<const CallerRecord> read) {
  for (auto call = read.rbegin(); call != read.rend() && !page.failed(); ++call) {
    Calls::write_row(page, *call);
  }
}

}  // namespace

void write_site_callers_log(report::DataFile& calls, ListingPages& pages, std::size_t record_size,
                            report::RecordFilter* filter, const SiteFacts& site) {
  const std::vector<CallerRecord> read =
      report::read_shown_records<CallerRecord>(Layouts{}, calls, record_size, filter);
  const std::size_t page_count = pages_for(read.size());
  std::vector<PageLink> index;
  for (std::size_t number = 1; number <= page_count; ++number) {
    index.push_back({page_file_name(file_name_of(SitePage::callers_log), number),
                     [number](report::PageWriter& page) { page.write(std::to_string(number)); }});
  }
  for (std::size_t number = 1; number <= page_count; ++number) {
    report::PageWriter* page = pages.open_page(number);
    if (page == nullptr) return;
    write_site_page_open(*page, site, SitePage::callers_log,
                         "The calls to a bulletin board system, newest first: when, who, from "
                         "where, and each caller's number of calls.",
                         number);
    write_made_on(*page, site, " Newest call first.");
    write_page_index(*page, "Pages, newest calls first:", index, number);
    site_table::write_table_start<Calls>(*page, "calls");
    // The newest first: the page's share of the log, from its end.
    const std::size_t newer = (number - 1) * rows_per_page;
    const std::size_t shown = std::min(rows_per_page, read.size() - newer);
    write_rows_newest_first(*page, std::span(read).first(read.size() - newer).last(shown));
    site_table::write_table_end(*page);
    write_site_page_close(*page);
  }
}

}  // namespace publish
