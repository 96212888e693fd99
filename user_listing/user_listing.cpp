// The User Listing page.
#include "user_listing.h"

#include "page_frame.h"
#include "table_row.h"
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

// A row is these fixed texts with the record's values between them.
constexpr auto before_alias = fixed_text("<tr>\n", left_open);
constexpr auto alias_to_name = fixed_text(cell_close, left_open);
constexpr auto name_to_level = fixed_text(cell_close, centred_open);
constexpr auto level_to_location =
    fixed_text(cell_close, centred_open, password_mask, cell_close, left_open);
constexpr auto between_centred = fixed_text(cell_close, centred_open);
constexpr auto after_last_call = fixed_text(cell_close, "</tr>\n");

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

// Inline: each row is written in the reading loop itself.
inline void write_row(report::PageWriter& page, const UserRecord& user) {
  namespace row = report::row;
  report::write_row(
      page, row::Fixed<before_alias>{}, row::Text{user.alias}, row::Fixed<alias_to_name>{},
      row::Text{user.name}, row::Fixed<name_to_level>{}, row::Count{user.security_level},
      row::Fixed<level_to_location>{}, row::Text{user.location}, row::Fixed<between_centred>{},
      row::Date{user.first_call_date}, row::Fixed<between_centred>{}, row::Count{user.call_count},
      row::Fixed<between_centred>{}, row::Date{user.last_call_date}, row::Fixed<after_last_call>{});
}

// One loop for each layout, so that no record asks which layout it has.
// Flattened: with a loop for each layout, the compiler would otherwise call
// each row rather than write it in the loop.
template <const layout::Layout& records>
[[gnu::flatten]] void write_rows(report::DataFile& users, report::PageWriter& page,
                                 const report::RecordFilter& filter) {
  UserRecord user;
  // Without a filter the loop has nothing to ask of each record.
  if (filter.shows == nullptr) {
    while (!page.failed() && report::read_record<records>(users, user)) write_row(page, user);
  } else {
    while (!page.failed() && report::read_record<records>(users, user, filter)) {
      write_row(page, user);
    }
  }
}

}  // namespace

void write_page(report::DataFile& users, report::PageWriter& page, const layout::Layout& records,
                const report::RecordFilter& filter) {
  report::write_page_open(page, "User Listing");
  write_table_start(page);
  if (records.record_size == layout::user::unix_port.record_size) {
    write_rows<layout::user::unix_port>(users, page, filter);
  } else {
    write_rows<layout::user::packed>(users, page, filter);
  }
  report::write_page_close(page, report::PageNotice::with);
}

}  // namespace user_listing
