// The board's front page.
#include "site/front_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "caller_record.h"
#include "clock_stamp.h"
#include "packed_stamp.h"
#include "page_frame.h"

namespace publish {
namespace {

using report::PageWriter;

// No script, no file or font from elsewhere; at a narrow window the tables
// wrap their text and the charts shrink with it, so nothing scrolls
// sideways.
constexpr std::string_view page_head_start =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n\n"
    "<head>\n";
constexpr std::string_view viewport_line =
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
constexpr std::string_view style =
    "<style>\n"
    "body { font-family: Arial, Helvetica, sans-serif; background: #C0C0C0; margin: 0 auto;"
    " padding: 0 8px; max-width: 640px; }\n"
    "h1, .stamp, .notice, nav { text-align: center; }\n"
    ".stamp, .notice { font-size: small; }\n"
    "nav a { display: inline-block; margin: 0 1em; }\n"
    "table { border-collapse: collapse; width: 100%; }\n"
    "th, td { text-align: left; padding: 2px 4px; border-bottom: 1px solid #808080;"
    " overflow-wrap: anywhere; }\n"
    "td.count { text-align: right; }\n"
    "svg { display: block; width: 100%; height: auto; }\n"
    ".bar { fill: #000080; }\n"
    ".label { font-size: 22px; }\n"
    "</style>\n";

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

std::string two_digits(unsigned value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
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

// "MM/DD/YY", as the listings show dates.
std::string date_shown(const CivilDate& date) {
  return two_digits(date.month) + "/" + two_digits(date.day) + "/" +
         two_digits(static_cast<unsigned>(date.year % 100));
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
    write_label(page, day, slots, two_digits(date.month) + "/" + two_digits(date.day));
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

// A text field of a call, in a cell, converted as the page converts record
// text.
template <std::size_t Width>
void write_cell(PageWriter& page, const report::RecordText<Width>& text) {
  page.write("<td>");
  page.write_bounded(report::BoundedWriter::longest_cell_value(Width),
                     [&](report::BoundedWriter& out) { out.write_text_cell_value(text); });
  page.write("</td>");
}

void write_last_callers(PageWriter& page, const CallTally& calls) {
  page.write(
      "<h2>Last callers</h2>\n<table id=\"last-callers\">\n"
      "<tr><th scope=\"col\">Name</th><th scope=\"col\">City</th><th scope=\"col\">Time</th>"
      "</tr>\n");
  for (std::size_t back = 1; back <= calls.last_count; ++back) {
    const auto& bytes = calls.last[calls.last_count - back];
    callers_log::CallerRecord call;
    callers_log::CallerRecord::decode(
        std::span<const unsigned char, layout::caller::record_size>(bytes), call);
    page.write("<tr>");
    write_cell(page, call.name);
    write_cell(page, call.location);
    std::array<char, 2 * report::packed_stamp_size + 1> stamp{};
    char* at = report::put_packed_date(stamp.data(), call.call_date);
    *at++ = ' ';
    report::put_packed_time(at, call.call_time);
    page.write("<td>");
    page.write_unchanged({stamp.data(), stamp.size()});
    page.write("</td></tr>\n");
  }
  page.write("</table>\n");
}

}  // namespace

void write_front_page(PageWriter& page, const PageReadings& readings) {
  const std::string board = report::escaped_text(readings.board);
  page.write(page_head_start);
  page.write(report::utf8_declaration_line);
  page.write("\n");
  page.write(viewport_line);
  page.write(report::generator_line);
  page.write("\n<title>" + board + "</title>\n");
  page.write(style);
  page.write("</head>\n\n<body>\n<h1>" + board + "</h1>\n<p class=\"stamp\">Made on ");
  page.write_unchanged(report::clock_stamp(readings.now).view());
  page.write(
      "</p>\n<nav><a href=\"user.htm\">User Listing</a> <a href=\"callers.htm\">Callers Log</a>"
      "</nav>\n\n<h2>At a glance</h2>\n<table id=\"numbers\">\n");
  write_number(page, "users-listed", "Users listed", readings.listed_users.users);
  write_number(page, "calls-in-log", "Calls in the log", readings.calls.calls());
  write_number(page, "calls-last-day", "Calls in the last 24 hours", readings.calls.in_last_day);
  write_number(page, "calls-last-week", "Calls in the last 7 days", readings.calls.in_last_week);
  page.write("</table>\n\n");
  write_last_callers(page, readings.calls);
  page.write("\n");
  write_calls_per_day(page, readings);
  page.write("\n");
  write_calls_by_hour(page, readings);
  page.write("\n<p class=\"notice\">");
  page.write(report::page_notice);
  page.write("</p>\n</body>\n</html>\n");
}

}  // namespace publish
