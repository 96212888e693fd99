// The User Listing table.
#include "user_listing.h"

#include <string_view>

namespace {

constexpr std::string_view left_cell_open =
    "<td align=\"left\" bgcolor=\"#FFFFFF\" nowrap valign=\"top\"><font face=\"Arial\">";
constexpr std::string_view centred_cell_open =
    "<td align=\"center\" bgcolor=\"#FFFFFF\" nowrap valign=\"top\"><font face=\"Arial\">";
constexpr std::string_view cell_close = "</font></td>\n";

void write_text_cell(report::ReportStream& page, std::span<const unsigned char> field) {
  report::write_text(page, left_cell_open);
  report::write_text_cell_value(page, field);
  report::write_text(page, cell_close);
}

void write_centred_cell(report::ReportStream& page, std::string_view text) {
  report::write_text(page, centred_cell_open);
  report::write_text(page, text);
  report::write_text(page, cell_close);
}

void write_number_cell(report::ReportStream& page, unsigned number) {
  report::write_text(page, centred_cell_open);
  report::write_unsigned(page, number);
  report::write_text(page, cell_close);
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
  for (const std::string_view label : labels) {
    report::write_text(page,
                       "<td align=\"center\" bgcolor=\"#000080\" nowrap valign=\"top\">"
                       "<font face=\"Arial\"\ncolor=\"#FFFFFF\"><strong>");
    report::write_text(page, label);
    report::write_text(page, "</strong></font></td>\n");
  }
  report::write_text(page, "</tr>\n");
}

void write_user_row(report::ReportStream& page, const UserRecord& user) {
  report::write_text(page, "<tr>\n");
  write_text_cell(page, user.alias);
  write_text_cell(page, user.name);
  write_number_cell(page, user.security_level);
  write_centred_cell(page, password_mask);
  write_text_cell(page, user.location);
  write_centred_cell(page, report::format_packed_date(user.first_call_date));
  write_number_cell(page, user.call_count);
  write_centred_cell(page, report::format_packed_date(user.last_call_date));
  report::write_text(page, "</tr>\n");
}

void write_user_listing(report::DataFile& users, report::ReportStream& page) {
  report::write_page_open(page, "User Listing");
  write_user_table_start(page);
  UserRecord user;
  while (read_user_record(users, user)) write_user_row(page, user);
  report::close_data_file(users);
  report::write_page_close(page, report::PageNotice::with);
}
