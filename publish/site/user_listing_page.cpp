// The site's User Listing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "listing_page.h"
#include "site/listing_columns.h"
#include "site/listing_pages.h"
#include "user_layout.h"
#include "user_record.h"

namespace publish {
namespace {

using report::Column;
using user_listing::UserRecord;
namespace shown = report::shown;
using site_table::cell_close;
using site_table::cell_open;

template <class... More>
using UserTable = report::Table<
    site_table::row_start, site_table::row_end,
    Column<"Name", cell_open, cell_close, shown::Text<&UserRecord::name>>,
    Column<"Alias", cell_open, cell_close, shown::Text<&UserRecord::alias>>,
    Column<"Location", cell_open, cell_close, shown::Text<&UserRecord::location>>,
    Column<"First call", cell_open, cell_close, shown::IsoDate<&UserRecord::first_call_date>>,
    Column<"Calls", cell_open, cell_close, shown::Count<&UserRecord::call_count>>,
    Column<"Last call", cell_open, cell_close, shown::IsoDate<&UserRecord::last_call_date>>,
    More...>;
using Users = UserTable<>;
// The security level last, so that every other column keeps its place.
using UsersWithLevels = UserTable<
    Column<"Security level", cell_open, cell_close, shown::Count<&UserRecord::security_level>>>;

using Layouts = report::RecordLayouts<layout::user::packed, layout::user::unix_port>;

// Where each byte of a name sorts: an ASCII letter as its lower case, any
// other byte as the Unicode code point it stands for in the page's code
// page (as stored, its own value).
using SortKeys = std::array<std::uint32_t, 256>;

SortKeys sort_keys(const report::Utf8Table* to_utf8) {
  SortKeys keys{};
  for (unsigned byte = 0; byte < keys.size(); ++byte) {
    std::uint32_t key = byte;
    if (byte >= 'A' && byte <= 'Z') {
      key = byte - 'A' + 'a';
    } else if (byte >= 0x80 && to_utf8 != nullptr) {
      const report::Utf8Char& form = (*to_utf8)[byte];
      const auto at = [&](int i) { return static_cast<std::uint32_t>(form.bytes[i]) & 0xFFU; };
      key = form.size == 2   ? ((at(0) & 0x1FU) << 6) | (at(1) & 0x3FU)
            : form.size == 3 ? ((at(0) & 0x0FU) << 12) | ((at(1) & 0x3FU) << 6) | (at(2) & 0x3FU)
                             : at(0);
    }
    keys[byte] = key;
  }
  return keys;
}

bool sorts_before(const UserRecord& first, const UserRecord& second, const SortKeys& keys) {
  const unsigned char* a = first.name.nul_padded();
  const unsigned char* b = second.name.nul_padded();
  for (;; ++a, ++b) {
    if (*a == 0 || *b == 0) return *a == 0 && *b != 0;
    if (keys[*a] != keys[*b]) return keys[*a] < keys[*b];
  }
}

template <class Table>
void write_rows(report::PageWriter& page, const std::vector<const UserRecord*>& users) {
  site_table::write_table_start<Table>(page, "users");
  for (const UserRecord* user : users) {
    if (page.failed()) break;
    Table::write_row(page, *user);
  }
  site_table::write_table_end(page);
}

}  // namespace

void write_site_user_listing(report::DataFile& users, report::PageWriter& page,
                             std::size_t record_size, report::RecordFilter* filter,
                             const SiteFacts& site) {
  const std::vector<UserRecord> read =
      report::read_shown_records<UserRecord>(Layouts{}, users, record_size, filter);
  std::vector<const UserRecord*> sorted;
  sorted.reserve(read.size());
  for (const UserRecord& user : read) sorted.push_back(&user);
  const SortKeys keys = sort_keys(page.utf8_table());
  std::stable_sort(sorted.begin(), sorted.end(), [&keys](const UserRecord* a, const UserRecord* b) {
    return sorts_before(*a, *b, keys);
  });
  write_site_page_open(page, site, SitePage::user_listing,
                       "The users of a bulletin board system: name, alias, where they call "
                       "from, their first and last call and how often they called.");
  write_made_on(page, site);
  if (site.security_levels) {
    write_rows<UsersWithLevels>(page, sorted);
  } else {
    write_rows<Users>(page, sorted);
  }
  write_site_page_close(page);
}

}  // namespace publish
