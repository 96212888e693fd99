// The site's User Listing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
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
// page (as stored, its own value); as ranks 0 to 255 in that order, so that
// a name's ranks compare as bytes, NUL (the end of a name) lowest.
using SortRanks = std::array<unsigned char, 256>;

SortRanks sort_ranks(const report::Utf8Table* to_utf8) {
  std::array<std::uint32_t, 256> keys{};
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
  std::array<unsigned char, 256> by_key{};
  for (unsigned byte = 0; byte < by_key.size(); ++byte)
    by_key[byte] = static_cast<unsigned char>(byte);
  std::sort(by_key.begin(), by_key.end(),
            [&keys](unsigned char a, unsigned char b) { return keys[a] < keys[b]; });
  // Bytes of one key share a rank.
  SortRanks ranks{};
  unsigned rank = 0;
  for (unsigned at = 0; at < by_key.size(); ++at) {
    if (at > 0 && keys[by_key[at]] != keys[by_key[at - 1]]) rank = at;
    ranks[by_key[at]] = static_cast<unsigned char>(rank);
  }
  return ranks;
}

// A user's place in the sort: the ranks of the first 16 bytes of the name,
// most significant first, which settle nearly every comparison at once.
struct SortEntry {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  const UserRecord* user = nullptr;
};

SortEntry sort_entry(const UserRecord& user, const SortRanks& ranks) {
  SortEntry entry{0, 0, &user};
  const unsigned char* name = user.name.nul_padded();
  // Past the name's end, whatever the field holds, rank 0.
  bool ended = false;
  for (int at = 0; at < 16; ++at) {
    ended = ended || name[at] == 0;
    const std::uint64_t rank = ended ? 0 : ranks[name[at]];
    (at < 8 ? entry.first : entry.second) |= rank << (8 * (7 - at % 8));
  }
  return entry;
}

bool sorts_before(const SortEntry& a, const SortEntry& b, const SortRanks& ranks) {
  if (a.first != b.first) return a.first < b.first;
  if (a.second != b.second) return a.second < b.second;
  // Alike in their first 16 bytes: the rest of the names, each ended by a
  // NUL, the only byte of rank 0. Of one name, the record first in the file
  // (the records lie in the file's order) comes first.
  const unsigned char* x = a.user->name.nul_padded();
  const unsigned char* y = b.user->name.nul_padded();
  for (std::size_t at = 16;; ++at) {
    if (ranks[x[at]] != ranks[y[at]]) return ranks[x[at]] < ranks[y[at]];
    if (x[at] == 0) return a.user < b.user;
  }
}

// Flattened, so that each row is written in the loop rather than called.
template <class Table>
[[gnu::flatten, gnu::noinline]] void write_rows(report::PageWriter& page,
                                                std::span<const SortEntry> users) {
  site_table::write_table_start<Table>(page, "users");
  for (const SortEntry& entry : users) {
    if (page.failed()) break;
    Table::write_row(page, *entry.user);
  }
  site_table::write_table_end(page);
}

// The rank of the first byte of an entry's name.
std::size_t first_rank(const SortEntry& entry) {
  return static_cast<std::size_t>(entry.first >> 56);
}

// The users in the order of their names: first parted by the rank of the
// name's first letter, in one pass that keeps the file's order, so that
// each part, far smaller than the whole, is sorted apart.
std::vector<SortEntry> sorted_by_name(const std::vector<UserRecord>& users,
                                      const SortRanks& ranks) {
  std::array<std::size_t, 257> part_start{};
  std::vector<SortEntry> entries;
  entries.reserve(users.size());
  for (const UserRecord& user : users) {
    entries.push_back(sort_entry(user, ranks));
    ++part_start[first_rank(entries.back()) + 1];
  }
  for (std::size_t part = 1; part < part_start.size(); ++part) {
    part_start[part] += part_start[part - 1];
  }
  std::vector<SortEntry> sorted(entries.size());
  std::array<std::size_t, 256> next{};
  std::copy_n(part_start.begin(), next.size(), next.begin());
  for (const SortEntry& entry : entries) sorted[next[first_rank(entry)]++] = entry;
  const auto before = [&ranks](const SortEntry& a, const SortEntry& b) {
    return sorts_before(a, b, ranks);
  };
  for (std::size_t part = 0; part + 1 < part_start.size(); ++part) {
    const auto first = sorted.begin() + static_cast<std::ptrdiff_t>(part_start[part]);
    const auto last = sorted.begin() + static_cast<std::ptrdiff_t>(part_start[part + 1]);
    if (last - first > 1) std::sort(first, last, before);
  }
  return sorted;
}

// The first letter of a user's name, in either case as the upper: a
// page's place in the index.
void write_first_letter(report::PageWriter& page, const UserRecord& user) {
  report::RecordText<1> letter;
  const unsigned char first = user.name.nul_padded()[0];
  letter.stored()[0] =
      first >= 'a' && first <= 'z' ? static_cast<unsigned char>(first - 'a' + 'A') : first;
  page.write_bounded(report::BoundedWriter::longest_cell_value(1),
                     [&letter](report::BoundedWriter& out) { out.write_text_cell_value(letter); });
}

}  // namespace

void write_site_user_listing(report::DataFile& users, ListingPages& pages, std::size_t record_size,
                             report::RecordFilter* filter, const SiteFacts& site) {
  const std::vector<UserRecord> read =
      report::read_shown_records<UserRecord>(Layouts{}, users, record_size, filter);
  const std::vector<SortEntry> sorted = sorted_by_name(read, sort_ranks(pages.utf8_table()));
  const std::size_t page_count = pages_for(sorted.size());
  // The pages named by the first letters of their first and last names.
  std::vector<PageLink> index;
  for (std::size_t number = 1; number <= page_count; ++number) {
    const std::size_t first = (number - 1) * rows_per_page;
    const std::size_t last = std::min(sorted.size(), first + rows_per_page) - 1;
    index.push_back({page_file_name(file_name_of(SitePage::user_listing), number),
                     [&sorted, first, last](report::PageWriter& page) {
                       write_first_letter(page, *sorted[first].user);
                       page.write("&ndash;");
                       write_first_letter(page, *sorted[last].user);
                     }});
  }
  for (std::size_t number = 1; number <= page_count; ++number) {
    report::PageWriter* page = pages.open_page(number);
    if (page == nullptr) return;
    write_site_page_open(*page, site, SitePage::user_listing,
                         "The users of a bulletin board system: name, alias, where they call "
                         "from, their first and last call and how often they called.",
                         number);
    write_made_on(*page, site);
    write_page_index(*page, "Names:", index, number);
    const std::size_t first = (number - 1) * rows_per_page;
    const auto on_page =
        std::span(sorted).subspan(first, std::min(rows_per_page, sorted.size() - first));
    if (site.security_levels) {
      write_rows<UsersWithLevels>(*page, on_page);
    } else {
      write_rows<Users>(*page, on_page);
    }
    write_site_page_close(*page);
  }
}

}  // namespace publish
