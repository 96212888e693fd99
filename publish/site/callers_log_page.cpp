// The site's Callers Log.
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
[[gnu::flatten, gnu::noinline]] void write_rows_newest_first(
    report::PageWriter& page, const std::vector<CallerRecord>& read) {
  for (auto call = read.rbegin(); call != read.rend() && !page.failed(); ++call) {
    Calls::write_row(page, *call);
  }
}

}  // namespace

void write_site_callers_log(report::DataFile& calls, report::PageWriter& page,
                            std::size_t record_size, report::RecordFilter* filter,
                            const SiteFacts& site) {
  const std::vector<CallerRecord> read =
      report::read_shown_records<CallerRecord>(Layouts{}, calls, record_size, filter);
  write_site_page_open(page, site, SitePage::callers_log,
                       "The calls to a bulletin board system, newest first: when, who, from "
                       "where, and each caller's number of calls.");
  write_made_on(page, site, " Newest call first.");
  site_table::write_table_start<Calls>(page, "calls");
  write_rows_newest_first(page, read);
  site_table::write_table_end(page);
  write_site_page_close(page);
}

}  // namespace publish
