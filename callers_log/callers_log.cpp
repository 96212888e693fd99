// The Callers Log page.
#include "callers_log.h"

#include <string_view>

#include "caller_record.h"
#include "page_frame.h"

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

constexpr std::size_t stamp_size = 8;
constexpr std::size_t longest_row =
    row_start.size() + between_date_and_time.size() + after_time.size() + 2 * between_cells.size() +
    row_end.size() + 2 * stamp_size + report::BoundedWriter::longest_unsigned +
    report::BoundedWriter::longest_cell_value(decltype(CallerRecord::name)::width +
                                              decltype(CallerRecord::location)::width);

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

void write_row(report::PageWriter& page, const CallerRecord& call) {
  page.write_bounded(longest_row, [&](report::BoundedWriter& row) {
    row.write(row_start);
    row.write_put(report::put_packed_date, call.call_date);
    row.write(between_date_and_time);
    row.write_put(report::put_packed_time, call.call_time);
    row.write(after_time);
    row.write_unsigned(call.call_count);
    row.write(between_cells);
    row.write_text_cell_value(call.name);
    row.write(between_cells);
    row.write_text_cell_value(call.location);
    row.write(row_end);
  });
}

}  // namespace

void write_page(report::DataFile& calls, report::PageWriter& page,
                const report::RecordFilter& filter) {
  report::write_page_open(page, "Callers Log");
  write_table_start(page);
  CallerRecord call;
  while (!page.failed() && report::read_record(calls, call, filter)) write_row(page, call);
  report::write_page_close(page, report::PageNotice::without);
}

void write_page(report::DataFile& calls, report::PageWriter& page) { write_page(calls, page, {}); }

}  // namespace callers_log
