// Arbitrary bytes as a node's files, through quorix-publish's reading of a
// node's statistics and of its caller's name and alias, and the front page's
// two sections made of them.
//
// The first byte picks the statistics' layout (71 or 67 bytes), the user
// record's (460 or 468 bytes) and the run's UTC offset (the zones' ends,
// -12:00 and +14:00); the next 8 are the on-line file's time as the system
// keeps it (little-endian); the statistics' bytes follow, then the user
// record's, each cut or padded with zeros to its size. The sections must be
// sound: every count a number, every date of four-digit years (the
// statistics' start after 1970), the caller's name and alias plain text,
// and nothing after the sections' markup.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_harness.h"
#include "node_layout.h"
#include "reading/node_files.h"
#include "site/board_nodes.h"

namespace {

// `input` cut or padded with zeros to `size` bytes.
std::vector<unsigned char> sized(std::span<const unsigned char> input, std::size_t size) {
  std::vector<unsigned char> bytes(size, 0);
  std::copy_n(input.begin(), std::min(size, input.size()), bytes.begin());
  return bytes;
}

report::platform::File opened(const fuzzing::MemoryFile& file) {
  report::platform::Opened opened = report::platform::open_for_reading(file.path());
  if (!opened.file.is_open()) fuzzing::fail("cannot open the in-memory node file");
  return std::move(opened.file);
}

bool take(std::string_view& rest, std::string_view token) {
  if (!rest.starts_with(token)) return false;
  rest.remove_prefix(token.size());
  return true;
}

// Takes `count` ASCII digits.
bool take_digits(std::string_view& rest, std::size_t count) {
  if (rest.size() < count ||
      !std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(count),
                   [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  rest.remove_prefix(count);
  return true;
}

// Takes a date as the site shows it, 2026-12-01, of a year from
// `earliest_year` on.
bool take_date(std::string_view& rest, int earliest_year = 0) {
  const std::string_view year = rest.substr(0, 4);
  return take_digits(rest, 4) && std::stoi(std::string(year)) >= earliest_year && take(rest, "-") &&
         take_digits(rest, 2) && take(rest, "-") && take_digits(rest, 2);
}

// Takes the text up to `end` (and `end`), which must be plain.
bool take_plain_text(std::string_view& rest, std::string_view end) {
  const std::size_t at = rest.find(end);
  if (at == std::string_view::npos || !fuzzing::is_plain_text(rest.substr(0, at))) return false;
  rest.remove_prefix(at + end.size());
  return true;
}

void check_on_line(std::string_view rest) {
  if (!take(rest,
            "<h2>On line now</h2>\r\n<table class=\"glance\" id=\"on-line\">\r\n<tbody>\r\n"
            "<tr><th scope=\"row\">Node 1</th><td>")) {
    fuzzing::fail("the on-line section's opening");
  }
  // "a caller", or the name and (alias).
  if (!take_plain_text(rest, ", since <time datetime=\"")) fuzzing::fail("the caller");
  if (!take_date(rest) || !take(rest, "T") || !take_digits(rest, 2) || !take(rest, ":") ||
      !take_digits(rest, 2) || !take(rest, ":") || !take_digits(rest, 2)) {
    fuzzing::fail("the on-line time's datetime");
  }
  if (!take(rest, "-12:00\">") && !take(rest, "+14:00\">")) fuzzing::fail("the time's offset");
  if (!take_date(rest) || !take(rest, " ") || !take_digits(rest, 2) || !take(rest, ":") ||
      !take_digits(rest, 2) || !take(rest, "</time>")) {
    fuzzing::fail("the on-line time");
  }
  (void)take(rest, ", not confirmed");
  if (rest != "</td></tr>\r\n</tbody>\r\n</table>\r\n") fuzzing::fail("the on-line section's end");
}

void check_totals(std::string_view rest, bool counted) {
  if (!counted) {
    if (!rest.empty()) fuzzing::fail("totals of statistics not read");
    return;
  }
  if (!take(rest,
            "<h2>The board's totals</h2>\r\n<table class=\"glance\" id=\"board-totals\">\r\n"
            "<tbody>\r\n<tr><th scope=\"row\">Calls")) {
    fuzzing::fail("the totals' opening");
  }
  // A start is after 1970 (UTC), or none is shown.
  if (take(rest, " since ") && !take_date(rest, 1969)) fuzzing::fail("the statistics' start");
  if (!take(rest, "</th>")) fuzzing::fail("the calls' heading");
  for (int row = 0; row < 5; ++row) {
    if (row > 0) {
      if (!take(rest, "<tr><th scope=\"row\">") || !take_plain_text(rest, "</th>")) {
        fuzzing::fail("a count's heading");
      }
    }
    if (!take(rest, "<td class=\"count\" id=\"") || !take_plain_text(rest, "\">")) {
      fuzzing::fail("a count's cell");
    }
    const std::size_t end = rest.find("</td></tr>\r\n");
    if (end == 0 || end == std::string_view::npos || !take_digits(rest, end)) {
      fuzzing::fail("a count");
    }
    rest.remove_prefix(std::string_view("</td></tr>\r\n").size());
  }
  if (rest != "</tbody>\r\n</table>\r\n") fuzzing::fail("the totals' end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  namespace node = layout::node;
  const std::uint8_t choice = data[0];
  const std::size_t statistics_size = (choice & 1) != 0 ? node::WideTime::records.record_size
                                                        : node::NarrowTime::records.record_size;
  const layout::Layout& user_layout =
      (choice & 2) != 0 ? layout::user::packed : layout::user::unix_port;
  const int utc_offset_minutes = (choice & 4) != 0 ? 14 * 60 : -12 * 60;
  std::uint64_t modified = 0;
  for (int at = 8; at >= 1; --at) modified = modified << 8 | data[at];
  const std::span<const unsigned char> rest(data + 9, size - 9);

  static const fuzzing::MemoryFile statistics_file("statistics");
  static const fuzzing::MemoryFile user_file("user");
  statistics_file.hold(sized(rest, statistics_size));
  user_file.hold(
      sized(rest.subspan(std::min(rest.size(), statistics_size)), user_layout.record_size));

  publish::NodesRead read;
  read.folder_listed = true;
  report::ReadTrace trace;
  const publish::TakenStatistics taken =
      publish::take_statistics(opened(statistics_file), statistics_size, trace);
  const bool counted =
      taken.taken == publish::Taken::whole && taken.version == node::statistics_version;
  if (counted) read.statistics.push_back(taken.statistics);
  publish::UserNameBytes names{};
  const bool named = publish::take_user_names(opened(user_file), user_layout, names, trace) ==
                     publish::Taken::whole;
  read.on_line.push_back({.task = 1,
                          .since = report::platform::seconds_since_1970(modified),
                          .user = named ? std::optional(names) : std::nullopt});

  const publish::BoardNodes nodes =
      publish::nodes_shown(read, nullptr, publish::default_unconfirmed_after);
  const publish::RunMoment now{{2026, 12, 1, 12, 0, 0}, utc_offset_minutes};
  static const fuzzing::MemoryFile page_file("page");
  const auto section = [&](auto write) {
    page_file.hold({});
    report::platform::Opened page = report::platform::open_for_writing(page_file.path());
    if (!page.file.is_open()) fuzzing::fail("cannot open the in-memory page");
    report::PageWriter writer(std::move(page.file), fuzzing::page_buffer_size);
    write(writer);
    if (!writer.close()) fuzzing::fail("page not written whole");
    return page_file.contents();
  };
  check_on_line(
      section([&](report::PageWriter& page) { publish::write_nodes_on_line(page, nodes, now); }));
  check_totals(
      section([&](report::PageWriter& page) { publish::write_board_totals(page, nodes, now); }),
      counted);
  return 0;
}
