// The User Listing page.
#include "user_listing.h"

#include <string_view>

#include "listing_page.h"
#include "listing_table.h"
#include "user_layout.h"
#include "user_record.h"

namespace user_listing {
namespace {

using report::Column;
using report::fixed_text;
namespace shown = report::shown;

// Shown in the Password column of every row instead of the stored password;
// it says nothing about the password, not even its length.
constexpr auto password_mask = fixed_text("********");

// These pieces are constants because Column and Table take them as template arguments. Text
// columns open with the left-aligned cell; numbers, dates and the password mask use the centred
// one.
constexpr auto left_open = fixed_text(
    "<td align=\"left\" bgcolor=\"#FFFFFF\" nowrap valign=\"top\"><font face=\"Arial\">");
constexpr auto centred_open = fixed_text(
    "<td align=\"center\" bgcolor=\"#FFFFFF\" nowrap valign=\"top\"><font face=\"Arial\">");
// The "\n" reaches the page as CR LF, which is what the tests look for after "</tr>".
constexpr auto cell_close = fixed_text("</font></td>\n");
constexpr auto row_start = fixed_text("<tr>\n");
constexpr auto row_end = fixed_text("</tr>\n");

// Describes the page to write_listing_page at compile time. Columns appear in the order listed,
// each label beside the member it shows, so the two move together. Password is tied to no member
// of UserRecord. Layouts names the record forms that record_size chooses between.
struct UserListing {
  using Record = UserRecord;
  using Layouts = report::RecordLayouts<layout::user::packed, layout::user::unix_port>;
  using Table = report::Table<
      row_start, row_end, Column<"Alias", left_open, cell_close, shown::Text<&UserRecord::alias>>,
      Column<"Name", left_open, cell_close, shown::Text<&UserRecord::name>>,
      Column<"SL", centred_open, cell_close, shown::Count<&UserRecord::security_level>>,
      Column<"Password", centred_open, cell_close, shown::Fixed<password_mask>>,
      Column<"Location", left_open, cell_close, shown::Text<&UserRecord::location>>,
      Column<"First Call", centred_open, cell_close, shown::Date<&UserRecord::first_call_date>>,
      Column<"# Calls", centred_open, cell_close, shown::Count<&UserRecord::call_count>>,
      Column<"Last Call", centred_open, cell_close, shown::Date<&UserRecord::last_call_date>>>;
  static constexpr std::string_view title = "User Listing";
  static constexpr std::string_view table_start =
      "<table border=\"1\" cellspacing=\"1\" width=\"100%\"\n"
      "style=\"font-family: sans-serif; font-size: 10pt\" bordercolor=\"#000000\">\n";
  // The line break inside the font tag is part of the page, which the tests compare byte for byte.
  static constexpr std::string_view label_open =
      "<td align=\"center\" bgcolor=\"#000080\" nowrap valign=\"top\">"
      "<font face=\"Arial\"\ncolor=\"#FFFFFF\"><strong>";
  static constexpr std::string_view label_close = "</strong></font></td>\n";
  static constexpr report::PageNotice notice = report::PageNotice::with;
};

}  // namespace

// Returns no result: a caller learns of failures from users.read_failed() and page.close(), as
// main does.
void write_page(report::DataFile& users, report::PageWriter& page, std::size_t record_size,
                report::RecordFilter* filter) {
  report::write_listing_page<UserListing>(users, page, record_size, filter);
}

}  // namespace user_listing
