// The Callers Log page.
#include "callers_log.h"

#include <string_view>

#include "caller_record.h"
#include "listing_page.h"
#include "listing_table.h"

namespace callers_log {
namespace {

using report::Column;
using report::fixed_text;
namespace shown = report::shown;

constexpr auto cell_open =
    fixed_text("<td align=\"center\" bgcolor=\"#FFFFFF\"><font face=\"Arial\" size=\"2\">");
// Closes the font and td that cell_open leaves open, innermost first; a tag changed there must be
// changed here and in spaced_cell_close.
constexpr auto cell_close = fixed_text("</font></td>\n");
// The time is followed by a space inside its cell.
constexpr auto spaced_cell_close = fixed_text(" </font></td>\n");
constexpr auto space = fixed_text(" ");
constexpr auto row_start = fixed_text("<tr>\n");
constexpr auto row_end = fixed_text("</tr>\n");

// Describes the page as a type: the record to decode, the layout accepted, and the columns, each
// bound to its field by a member pointer. Columns stand in page order, not record order: name is
// first in the record but third here. Date and time share one cell, which comes out as date,
// space, time, space, then the closing tags.
struct CallersLog {
  using Record = CallerRecord;
  using Layouts = report::RecordLayouts<layout::caller::records>;
  using Table = report::Table<
      row_start, row_end,
      Column<"Date/Time", cell_open, spaced_cell_close, shown::Date<&CallerRecord::call_date>,
             shown::Fixed<space>, shown::Time<&CallerRecord::call_time>>,
      Column<"# Calls", cell_open, cell_close, shown::Count<&CallerRecord::call_count>>,
      Column<"Handle", cell_open, cell_close, shown::Text<&CallerRecord::name>>,
      Column<"Location", cell_open, cell_close, shown::Text<&CallerRecord::location>>>;
  static constexpr std::string_view title = "Callers Log";
  static constexpr std::string_view table_start =
      "<table border=\"1\" cellpadding=\"2\" width=\"635\" bgcolor=\"#FFFFFF\" "
      "bordercolor=\"#000000\">\n";
  static constexpr std::string_view label_open =
      "<td align=\"center\" bgcolor=\"#000080\"><font face=\"Arial\" size=\"3\" "
      "color=\"#FFFFFF\"><b>";
  // Ends b, font and td in the reverse of the order label_open starts them.
  static constexpr std::string_view label_close = "</b></font></td>\n";
  static constexpr report::PageNotice notice = report::PageNotice::without;
};

}  // namespace

void write_page(report::DataFile& calls, report::PageWriter& page, std::size_t record_size,
                report::RecordFilter* filter) {
  // CallersLog is passed as a template argument, so the columns are fixed at compile time; only
  // the record size and filter vary between calls.
  report::write_listing_page<CallersLog>(calls, page, record_size, filter);
}

}  // namespace callers_log
