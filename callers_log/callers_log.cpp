// The Callers Log page.
#include "callers_log.h"

#include <string_view>

#include "caller_record.h"
#include "page_frame.h"
#include "table_row.h"

namespace callers_log {
namespace {

using report::fixed_text;

constexpr char cell_open[] =
    "<td align=\"center\" bgcolor=\"#FFFFFF\"><font face=\"Arial\" size=\"2\">";
constexpr char cell_close[] = "</font></td>\n";

// A row is these fixed texts with the record's values between them.
constexpr auto row_start = fixed_text("<tr>\n", cell_open);
constexpr auto between_date_and_time = fixed_text(" ");
// The time is followed by a space inside its cell.
constexpr auto after_time = fixed_text(" ", cell_close, cell_open);
constexpr auto between_cells = fixed_text(cell_close, cell_open);
constexpr auto row_end = fixed_text(cell_close, "</tr>\n");

void write_table_start(report::PageWriter& page) {
  page.write(
      "<table border=\"1\" cellpadding=\"2\" width=\"635\" bgcolor=\"#FFFFFF\" "
      "bordercolor=\"#000000\">\n"
      "<tr>\n");
  constexpr std::string_view labels[] = {"Date/Time", "# Calls", "Handle", "Location"};
  report::write_header_cells(page, labels,
                             "<td align=\"center\" bgcolor=\"#000080\"><font face=\"Arial\" "
                             "size=\"3\" color=\"#FFFFFF\"><b>",
                             "</b></font></td>\n");
  page.write("</tr>\n");
}

// Inline: each row is written in the reading loop itself.
inline void write_row(report::PageWriter& page, const CallerRecord& call) {
  namespace row = report::row;
  report::write_row(page, row::Fixed<row_start>{}, row::Date{call.call_date},
                    row::Fixed<between_date_and_time>{}, row::Time{call.call_time},
                    row::Fixed<after_time>{}, row::Count{call.call_count},
                    row::Fixed<between_cells>{}, row::Text{call.name}, row::Fixed<between_cells>{},
                    row::Text{call.location}, row::Fixed<row_end>{});
}

}  // namespace

void write_page(report::DataFile& calls, report::PageWriter& page,
                const report::RecordFilter& filter) {
  report::write_page_open(page, "Callers Log");
  write_table_start(page);
  CallerRecord call;
  // Without a filter the loop has nothing to ask of each record.
  if (filter.shows == nullptr) {
    while (!page.failed() && report::read_record<layout::caller::records>(calls, call))
      write_row(page, call);
  } else {
    while (!page.failed() && report::read_record<layout::caller::records>(calls, call, filter))
      write_row(page, call);
  }
  report::write_page_close(page, report::PageNotice::without);
}

void write_page(report::DataFile& calls, report::PageWriter& page) { write_page(calls, page, {}); }

}  // namespace callers_log
