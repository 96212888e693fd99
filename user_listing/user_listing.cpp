// The User Listing page.
#include "user_listing.h"

#include "page_frame.h"
#include "user_record.h"

namespace user_listing {
namespace {

using report::fixed_text;

// Shown in the Password column of every row instead of the stored password;
// it says nothing about the password, not even its length.
constexpr char password_mask[] = "********";

constexpr char left_open[] =
    "<td align=\"left\" bgcolor=\"#FFFFFF\" nowrap valign=\"top\"><font face=\"Arial\">";
constexpr char centred_open[] =
    "<td align=\"center\" bgcolor=\"#FFFFFF\" nowrap valign=\"top\"><font face=\"Arial\">";
constexpr char cell_close[] = "</font></td>\n";

constexpr auto row_start = fixed_text("<tr>\n");
constexpr auto row_end = fixed_text("</tr>\n");
constexpr auto left_cell_start = fixed_text(left_open);
constexpr auto centred_cell_start = fixed_text(centred_open);
constexpr auto cell_end = fixed_text(cell_close);
constexpr auto password_cell = fixed_text(centred_open, password_mask, cell_close);

void write_text_cell(report::PageWriter& page, std::span<const unsigned char> field) {
  page.write(left_cell_start);
  page.write_text_cell_value(field);
  page.write(cell_end);
}

void write_number_cell(report::PageWriter& page, unsigned number) {
  page.write(centred_cell_start);
  page.write_unsigned(number);
  page.write(cell_end);
}

void write_date_cell(report::PageWriter& page, report::PackedDate date) {
  page.write(centred_cell_start);
  page.write_packed_date(date);
  page.write(cell_end);
}

void write_table_start(report::PageWriter& page) {
  page.write(
      "<table border=\"1\" cellspacing=\"1\" width=\"100%\"\n"
      "style=\"font-family: sans-serif; font-size: 10pt\" bordercolor=\"#000000\">\n"
      "<tr>\n");
  constexpr std::string_view labels[] = {"Alias",    "Name",       "SL",      "Password",
                                         "Location", "First Call", "# Calls", "Last Call"};
  report::write_header_cells(page, labels,
                             "<td align=\"center\" bgcolor=\"#000080\" nowrap valign=\"top\">"
                             "<font face=\"Arial\"\ncolor=\"#FFFFFF\"><strong>",
                             "</strong></font></td>\n");
  page.write("</tr>\n");
}

void write_row(report::PageWriter& page, const UserRecord& user) {
  page.write(row_start);
  write_text_cell(page, user.alias);
  write_text_cell(page, user.name);
  write_number_cell(page, user.security_level);
  page.write(password_cell);
  write_text_cell(page, user.location);
  write_date_cell(page, user.first_call_date);
  write_number_cell(page, user.call_count);
  write_date_cell(page, user.last_call_date);
  page.write(row_end);
}

}  // namespace

void write_page(report::DataFile& users, report::PageWriter& page) {
  report::write_page_open(page, "User Listing");
  write_table_start(page);
  UserRecord user;
  while (!page.failed() && report::read_record(users, user)) write_row(page, user);
  report::write_page_close(page, report::PageNotice::with);
}

}  // namespace user_listing
