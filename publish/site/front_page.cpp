// The board's front page.
#include "site/front_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "caller_record.h"
#include "packed_stamp.h"
#include "site/board_nodes.h"
#include "site/call_rows.h"
#include "site/dates_shown.h"
#include "site/listing_columns.h"
#include "site/site_frame.h"

namespace publish {
namespace {

using report::PageWriter;

// A chart's drawing: bars side by side over a base line, labels below.
constexpr unsigned chart_width = 600;
constexpr unsigned bars_top = 20;
constexpr unsigned bars_bottom = bars_top + static_cast<unsigned>(full_bar_height);
constexpr unsigned chart_height = bars_bottom + 36;
// Room at each side for a label centred under the first or last bar.
constexpr unsigned label_margin = 30;

// A length in tenths of the SVG's units, as "12.5".
void write_tenths(PageWriter& page, unsigned long long value) {
  std::array<char, 24> digits{};
  char* end = std::to_chars(digits.data(), digits.data() + digits.size() - 2, value / 10).ptr;
  *end++ = '.';
  *end++ = static_cast<char>('0' + value % 10);
  page.write_unchanged({digits.data(), static_cast<std::size_t>(end - digits.data())});
}

std::string calls_said(unsigned long long count) {
  return std::to_string(count) + (count == 1 ? " call" : " calls");
}

// One bar of a chart of `slots` bars, `count` of the tallest `most`, named
// `said` for a screen reader (and shown on hovering).
void write_bar(PageWriter& page, unsigned slot, unsigned slots, unsigned long long count,
               unsigned long long most, const std::string& said) {
  const unsigned long long slot_tenths = chart_width * 10ULL / slots;
  const unsigned long long height = most == 0 ? 0 : count * full_bar_height * 10 / most;
  page.write("<rect class=\"bar\" x=\"");
  write_tenths(page, slot * slot_tenths + slot_tenths / 10);
  page.write("\" y=\"");
  write_tenths(page, bars_bottom * 10ULL - height);
  page.write("\" width=\"");
  write_tenths(page, slot_tenths * 8 / 10);
  page.write("\" height=\"");
  write_tenths(page, height);
  page.write("\"><title>");
  page.write(said);
  page.write("</title></rect>\n");
}

// A label under the bar in `slot`.
void write_label(PageWriter& page, unsigned slot, unsigned slots, const std::string& text) {
  const unsigned long long slot_tenths = chart_width * 10ULL / slots;
  page.write("<text class=\"label\" x=\"");
  write_tenths(page, slot * slot_tenths + slot_tenths / 2);
  page.write("\" y=\"" + std::to_string(chart_height - 8) + "\" text-anchor=\"middle\">");
  page.write(text);
  page.write("</text>\n");
}

void write_chart_start(PageWriter& page, std::string_view id, const std::string& title) {
  page.write("<h2 id=\"" + std::string(id) + "-title\">" + title + "</h2>\n<svg id=\"" +
             std::string(id) + "\" viewBox=\"-" + std::to_string(label_margin) + " 0 " +
             std::to_string(chart_width + 2 * label_margin) + " " + std::to_string(chart_height) +
             "\" role=\"group\" aria-labelledby=\"" + std::string(id) +
             "-title\">\n<line x1=\"0\" y1=\"" + std::to_string(bars_bottom) + "\" x2=\"" +
             std::to_string(chart_width) + "\" y2=\"" + std::to_string(bars_bottom) +
             "\" stroke=\"#000000\"/>\n");
}

// "2028-11-01", as the site's listings show dates.
std::string date_shown(const CivilDate& date) {
  return publish::date_shown(date.year, date.month, date.day);
}
// The newest day any call names; with none, the day of the run.
long long newest_call_day(const PageReadings& readings) {
  for (std::size_t date = readings.calls.newest_date() + std::size_t{1}; date-- > 0;) {
    if (readings.calls.calls_on(static_cast<report::PackedDate>(date)) == 0) continue;
    if (const auto day = unpacked_date(static_cast<report::PackedDate>(date))) {
      return day_number(*day);
    }
  }
  const auto& now = readings.now;
  return day_number({now.year, static_cast<unsigned>(std::clamp(now.month, 1, 12)),
                     static_cast<unsigned>(std::clamp(now.day, 1, 31))});
}

void write_calls_per_day(PageWriter& page, const PageReadings& readings) {
  const long long last_day = newest_call_day(readings);
  const long long first_day = last_day - (chart_days - 1);
  std::array<unsigned long long, chart_days> counts{};
  for (int day = 0; day < chart_days; ++day) {
    const auto date = packed_date(date_of_day(first_day + day));
    if (date) counts[static_cast<std::size_t>(day)] = readings.calls.calls_on(*date);
  }
  const unsigned long long most = *std::max_element(counts.begin(), counts.end());
  write_chart_start(page, "calls-per-day",
                    "Calls per day, " + date_shown(date_of_day(first_day)) + " to " +
                        date_shown(date_of_day(last_day)));
  constexpr unsigned slots = chart_days;
  for (unsigned day = 0; day < slots; ++day) {
    const CivilDate date = date_of_day(first_day + day);
    write_bar(page, day, slots, counts[day], most,
              date_shown(date) + ": " + calls_said(counts[day]));
  }
  // Every seventh day labelled, counting back from the last.
  for (unsigned day = (slots - 1) % 7; day < slots; day += 7) {
    const CivilDate date = date_of_day(first_day + day);
    write_label(page, day, slots, two_digits(date.month) + "-" + two_digits(date.day));
  }
  page.write("</svg>\n");
}

void write_calls_by_hour(PageWriter& page, const PageReadings& readings) {
  std::array<unsigned long long, 24> by_hour{};
  for (unsigned hour = 0; hour < by_hour.size(); ++hour) {
    by_hour[hour] = readings.calls.calls_in_hour(hour);
  }
  const unsigned long long most = *std::max_element(by_hour.begin(), by_hour.end());
  write_chart_start(page, "calls-by-hour", "Calls by hour of the day");
  constexpr unsigned slots = 24;
  for (unsigned hour = 0; hour < slots; ++hour) {
    write_bar(
        page, hour, slots, by_hour[hour], most,
        two_digits(hour) + ":00 to " + two_digits(hour) + ":59: " + calls_said(by_hour[hour]));
  }
  for (unsigned hour = 0; hour < slots; hour += 6) write_label(page, hour, slots, two_digits(hour));
  page.write("</svg>\n");
}

void write_number(PageWriter& page, std::string_view id, std::string_view label,
                  unsigned long long value) {
  page.write("<tr><th scope=\"row\">" + std::string(label) + "</th><td class=\"count\" id=\"" +
             std::string(id) + "\">" + std::to_string(value) + "</td></tr>\n");
}

void write_last_callers(PageWriter& page, const CallTally& calls) {
  using Calls = site_table::CallTable;
  page.write("<h2>Last callers</h2>\n");
  site_table::write_table_start<Calls>(page, "calls\" id=\"last-callers");
  for (std::size_t back = 1; back <= calls.last_count; ++back) {
    callers_log::CallerRecord call;
    callers_log::CallerRecord::decode(std::span<const unsigned char, layout::caller::record_size>(
                                          calls.last[calls.last_count - back]),
                                      call);
    Calls::write_row(page, call);
  }
  site_table::write_table_end(page);
}

// The links to the board's addresses: "a, b or c".
void write_addresses(PageWriter& page, const std::vector<std::string>& addresses) {
  if (addresses.empty()) return;
  page.write("<p class=\"call\">Call the board: ");
  for (std::size_t at = 0; at < addresses.size(); ++at) {
    if (at > 0) page.write(at + 1 == addresses.size() ? " or " : ", ");
    const std::string address = report::escaped_text(addresses[at]);
    page.write("<a href=\"");
    page.write(address);
    page.write("\">");
    page.write(address);
    page.write("</a>");
  }
  page.write("</p>\n");
}

}  // namespace

void write_front_page(PageWriter& page, const PageReadings& readings) {
  const SiteFacts& site = readings.site;
  write_site_page_open(page, site, SitePage::front_page,
                       "The front page of a bulletin board system: how to call it, who called "
                       "last, and its calls per day and per hour.");
  write_addresses(page, site.addresses);
  write_made_on(page, site);
  if (readings.nodes) write_nodes_on_line(page, *readings.nodes, site.now);
  // What each number counts, in its label: with users left out, only the
  // calls of the users listed are counted.
  const std::string calls = readings.all_users ? "Calls" : "Calls by listed users";
  page.write("<h2>At a glance</h2>\n<table class=\"glance\" id=\"numbers\">\n<tbody>\n");
  write_number(page, "users-listed", "Users listed", readings.listed_users.users);
  write_number(page, "calls-in-log", calls + " in the log", readings.calls.calls());
  write_number(page, "calls-last-day", calls + " in the last 24 hours", readings.calls.in_last_day);
  write_number(page, "calls-last-week", calls + " in the last 7 days", readings.calls.in_last_week);
  page.write("</tbody>\n</table>\n");
  if (readings.nodes) write_board_totals(page, *readings.nodes, site.now);
  write_last_callers(page, readings.calls);
  write_calls_per_day(page, readings);
  write_calls_by_hour(page, readings);
  write_site_page_close(page);
}

}  // namespace publish
