// File: site/call_rows.h
//
// A call as the site's pages show it, in the Callers Log and in the front
// page's last callers alike: when, who, from where, and the caller's
// number of calls then.
#pragma once

#include "caller_record.h"
#include "listing_table.h"
#include "site/listing_columns.h"

namespace publish::site_table {

using CallTable =
    report::Table<row_start, row_end,
                  report::Column<"Time of call", cell_open, cell_close,
                                 report::shown::IsoDate<&callers_log::CallerRecord::call_date>,
                                 report::shown::Fixed<space>,
                                 report::shown::Time<&callers_log::CallerRecord::call_time>>,
                  report::Column<"Name", cell_open, cell_close,
                                 report::shown::Text<&callers_log::CallerRecord::name>>,
                  report::Column<"Location", cell_open, cell_close,
                                 report::shown::Text<&callers_log::CallerRecord::location>>,
                  report::Column<"Calls", cell_open, cell_close,
                                 report::shown::Count<&callers_log::CallerRecord::call_count>>>;

}  // namespace publish::site_table
