// The User Listing table.
#include "user_listing.h"

namespace {

using report::stored_text;
using report::write_stored;

constexpr char left_open[] =
    "<td align=\"left\" bgcolor=\"#FFFFFF\" nowrap valign=\"top\"><font face=\"Arial\">";
constexpr char centred_open[] =
    "<td align=\"center\" bgcolor=\"#FFFFFF\" nowrap valign=\"top\"><font face=\"Arial\">";
constexpr char cell_close[] = "</font></td>\n";

constexpr auto row_start = stored_text("<tr>\n");
constexpr auto row_end = stored_text("</tr>\n");
constexpr auto left_cell_start = stored_text(left_open);
constexpr auto centred_cell_start = stored_text(centred_open);
constexpr auto cell_end = stored_text(cell_close);
constexpr auto password_cell = stored_text(centred_open, password_mask, cell_close);

void write_text_cell(report::ReportStream& page, std::span<const unsigned char> field) {
  write_stored(page, left_cell_start);
  report::write_text_cell_value(page, field);
  write_stored(page, cell_end);
}

void write_number_cell(report::ReportStream& page, unsigned number) {
  write_stored(page, centred_cell_start);
  report::write_unsigned(page, number);
  write_stored(page, cell_end);
}

void write_date_cell(report::ReportStream& page, report::PackedDate date) {
  write_stored(page, centred_cell_start);
  report::write_packed_date(page, date);
  write_stored(page, cell_end);
}

}  // namespace

void write_user_table_start(report::ReportStream& page) {
  report::write_text(page,
                     "<table border=\"1\" cellspacing=\"1\" width=\"100%\"\n"
                     "style=\"font-family: sans-serif; font-size: 10pt\" "
                     "bordercolor=\"#000000\">\n"
                     "<tr>\n");
  constexpr std::string_view labels[] = {"Alias",    "Name",       "SL",      "Password",
                                         "Location", "First Call", "# Calls", "Last Call"};
  report::write_header_cells(page, labels,
                             "<td align=\"center\" bgcolor=\"#000080\" nowrap valign=\"top\">"
                             "<font face=\"Arial\"\ncolor=\"#FFFFFF\"><strong>",
                             "</strong></font></td>\n");
  report::write_text(page, "</tr>\n");
}

void write_user_row(report::ReportStream& page, const UserRecord& user) {
  write_stored(page, row_start);
  write_text_cell(page, user.alias);
  write_text_cell(page, user.name);
  write_number_cell(page, user.security_level);
  write_stored(page, password_cell);
  write_text_cell(page, user.location);
  write_date_cell(page, user.first_call_date);
  write_number_cell(page, user.call_count);
  write_date_cell(page, user.last_call_date);
  write_stored(page, row_end);
}

void write_user_listing(report::DataFile& users, report::ReportStream& page) {
  report::write_listing(
      users, page,
      report::Listing<UserRecord>{"User Listing", report::PageNotice::with, write_user_table_start,
                                  read_user_record, write_user_row});
}
