// The Callers Log table.
#include "callers_log.h"

#include <string_view>

namespace {

constexpr std::string_view cell_open =
    "<td align=\"center\" bgcolor=\"#FFFFFF\"><font face=\"Arial\" size=\"2\">";
constexpr std::string_view cell_close = "</font></td>\n";

void write_text_cell(report::ReportStream& page, std::span<const unsigned char> field) {
  report::write_text(page, cell_open);
  report::write_text_cell_value(page, field);
  report::write_text(page, cell_close);
}

}  // namespace

void write_caller_table_start(report::ReportStream& page) {
  report::write_text(page,
                     "<table border=\"1\" cellpadding=\"2\" width=\"635\" bgcolor=\"#FFFFFF\" "
                     "bordercolor=\"#000000\">\n"
                     "<tr>\n");
  constexpr std::string_view labels[] = {"Date/Time", "# Calls", "Handle", "Location"};
  for (const std::string_view label : labels) {
    report::write_text(page,
                       "<td align=\"center\" bgcolor=\"#000080\"><font face=\"Arial\" size=\"3\" "
                       "color=\"#FFFFFF\"><b>");
    report::write_text(page, label);
    report::write_text(page, "</b></font></td>\n");
  }
  report::write_text(page, "</tr>\n");
}

void write_caller_row(report::ReportStream& page, const CallerRecord& call) {
  report::write_text(page, "<tr>\n");
  report::write_text(page, cell_open);
  report::write_text(page, report::format_packed_date(call.call_date));
  report::write_text(page, " ");
  report::write_text(page, report::format_packed_time(call.call_time));
  // The time is followed by a space inside the cell.
  report::write_text(page, " ");
  report::write_text(page, cell_close);
  report::write_text(page, cell_open);
  report::write_unsigned(page, call.call_count);
  report::write_text(page, cell_close);
  write_text_cell(page, call.name);
  write_text_cell(page, call.location);
  report::write_text(page, "</tr>\n");
}

void write_callers_log(report::DataFile& calls, report::ReportStream& page) {
  report::write_page_open(page, "Callers Log");
  write_caller_table_start(page);
  CallerRecord call;
  while (read_caller_record(calls, call)) write_caller_row(page, call);
  report::close_data_file(calls);
  report::write_page_close(page, report::PageNotice::without);
}
