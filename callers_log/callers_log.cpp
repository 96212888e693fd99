// The Callers Log table.
#include "callers_log.h"

#include <string_view>

namespace {

using report::stored_text;
using report::write_stored;

constexpr char cell_open[] =
    "<td align=\"center\" bgcolor=\"#FFFFFF\"><font face=\"Arial\" size=\"2\">";
constexpr char cell_close[] = "</font></td>\n";

constexpr auto row_start = stored_text("<tr>\n", cell_open);
constexpr auto between_date_and_time = stored_text(" ");
// The time is followed by a space inside its cell.
constexpr auto after_time = stored_text(" ", cell_close, cell_open);
constexpr auto between_cells = stored_text(cell_close, cell_open);
constexpr auto row_end = stored_text(cell_close, "</tr>\n");

}  // namespace

void write_caller_table_start(report::ReportStream& page) {
  report::write_text(page,
                     "<table border=\"1\" cellpadding=\"2\" width=\"635\" bgcolor=\"#FFFFFF\" "
                     "bordercolor=\"#000000\">\n"
                     "<tr>\n");
  constexpr std::string_view labels[] = {"Date/Time", "# Calls", "Handle", "Location"};
  report::write_header_cells(page, labels,
                             "<td align=\"center\" bgcolor=\"#000080\"><font face=\"Arial\" "
                             "size=\"3\" color=\"#FFFFFF\"><b>",
                             "</b></font></td>\n");
  report::write_text(page, "</tr>\n");
}

void write_caller_row(report::ReportStream& page, const CallerRecord& call) {
  write_stored(page, row_start);
  report::write_packed_date(page, call.call_date);
  write_stored(page, between_date_and_time);
  report::write_packed_time(page, call.call_time);
  write_stored(page, after_time);
  report::write_unsigned(page, call.call_count);
  write_stored(page, between_cells);
  report::write_text_cell_value(page, call.name);
  write_stored(page, between_cells);
  report::write_text_cell_value(page, call.location);
  write_stored(page, row_end);
}

void write_callers_log(report::DataFile& calls, report::ReportStream& page) {
  report::write_listing(calls, page,
                        report::Listing<CallerRecord>{"Callers Log", report::PageNotice::without,
                                                      write_caller_table_start, read_caller_record,
                                                      write_caller_row});
}
