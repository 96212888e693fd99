// What the front page shows of the BBS's nodes.
#include "site/board_nodes.h"

#include <algorithm>
#include <string>

#include "site/call_calendar.h"
#include "site/dates_shown.h"

namespace publish {
namespace {

using report::PageWriter;

constexpr long long seconds_a_day = 86400;

// The latest start a node's statistics can give that the page can show as
// a date at every UTC offset in use (up to +14:00): later ones have no
// four-digit year. 253402300800 is 10000-01-01 00:00:00 UTC.
constexpr long long latest_start_shown = 253402300800LL - 14LL * 3600 - 1;

// A moment on the board's clock: seconds since 1970 (UTC) at the run's
// UTC offset.
struct BoardTime {
  CivilDate date;
  long long second_of_day = 0;
};

BoardTime board_time_of(long long seconds, const RunMoment& now) {
  const long long local = seconds + now.utc_offset_minutes * 60LL;
  const long long day = local / seconds_a_day - (local % seconds_a_day < 0 ? 1 : 0);
  return {date_of_day(day), local - day * seconds_a_day};
}

std::string date_of(const BoardTime& at) {
  return date_shown(at.date.year, at.date.month, at.date.day);
}

// "<time datetime="2024-03-03T15:00:00+01:00">2024-03-03 15:00</time>".
std::string time_element(long long seconds, const RunMoment& now) {
  const BoardTime at = board_time_of(seconds, now);
  const std::string date = date_of(at);
  const std::string hour = two_digits(at.second_of_day / 3600);
  const std::string minute = two_digits(at.second_of_day / 60 % 60);
  return "<time datetime=\"" + date + "T" + hour + ":" + minute + ":" +
         two_digits(at.second_of_day % 60) + said_as_utc_offset(now.utc_offset_minutes) + "\">" +
         date + " " + hour + ":" + minute + "</time>";
}

template <std::size_t Width>
void write_text(PageWriter& page, const report::RecordText<Width>& text) {
  page.write_bounded(report::BoundedWriter::longest_cell_value(Width),
                     [&text](report::BoundedWriter& out) { out.write_text_cell_value(text); });
}

void write_caller(PageWriter& page, const NodeOnLine& node) {
  if (!node.named || node.name.nul_padded()[0] == 0) {
    page.write("a caller");
    return;
  }
  write_text(page, node.name);
  if (node.alias.nul_padded()[0] != 0) {
    page.write(" (");
    write_text(page, node.alias);
    page.write(")");
  }
}

void write_count(PageWriter& page, std::string_view id, const std::string& label,
                 unsigned long long value) {
  page.write("<tr><th scope=\"row\">" + label + "</th><td class=\"count\" id=\"" + std::string(id) +
             "\">" + std::to_string(value) + "</td></tr>\n");
}

}  // namespace

long long seconds_since_1970_of(const RunMoment& moment) {
  const report::platform::LocalTime& at = moment.local;
  const long long day = day_number({at.year, static_cast<unsigned>(std::clamp(at.month, 1, 12)),
                                    static_cast<unsigned>(std::clamp(at.day, 1, 31))});
  return day * seconds_a_day + at.hour * 3600LL + at.minute * 60LL + at.second -
         moment.utc_offset_minutes * 60LL;
}

BoardTotals board_totals(std::span<const NodeStatistics> nodes,
                         const report::platform::LocalTime& today) {
  BoardTotals totals;
  const std::optional<report::PackedDate> today_packed =
      packed_date({today.year, static_cast<unsigned>(std::clamp(today.month, 1, 12)),
                   static_cast<unsigned>(std::clamp(today.day, 1, 31))});
  for (const NodeStatistics& node : nodes) {
    totals.calls += node.calls;
    totals.messages_written += node.messages_written;
    totals.uploaded_kilobytes += node.uploaded_kilobytes;
    totals.downloaded_kilobytes += node.downloaded_kilobytes;
    // A day count is of its own day: a node's last call of another day
    // says nothing of today.
    if (today_packed && node.day == *today_packed) totals.calls_today += node.calls_that_day;
    // A start unset (0), or one no date can show, starts nothing.
    const bool began_shown = node.began > 0 && node.began <= latest_start_shown;
    if (began_shown && (!totals.since || node.began < *totals.since)) totals.since = node.began;
  }
  return totals;
}

void write_nodes_on_line(PageWriter& page, const BoardNodes& nodes, const RunMoment& now) {
  page.write("<h2>On line now</h2>\n");
  if (nodes.on_line.empty()) {
    page.write("<p id=\"on-line\">Nobody is on line.</p>\n");
    return;
  }
  const long long run_seconds = seconds_since_1970_of(now);
  const long long unconfirmed_after =
      std::chrono::duration_cast<std::chrono::seconds>(nodes.unconfirmed_after).count();
  page.write("<table class=\"glance\" id=\"on-line\">\n<tbody>\n");
  for (const NodeOnLine& node : nodes.on_line) {
    page.write("<tr><th scope=\"row\">Node " + std::to_string(node.task) + "</th><td>");
    write_caller(page, node);
    page.write(", since " + time_element(node.since, now));
    if (run_seconds - node.since > unconfirmed_after) page.write(", not confirmed");
    page.write("</td></tr>\n");
  }
  page.write("</tbody>\n</table>\n");
}

void write_board_totals(PageWriter& page, const BoardNodes& nodes, const RunMoment& now) {
  if (nodes.statistics.empty()) return;
  const BoardTotals totals = board_totals(nodes.statistics, now.local);
  page.write(
      "<h2>The board's totals</h2>\n<table class=\"glance\" id=\"board-totals\">\n<tbody>\n");
  write_count(page, "board-calls",
              totals.since ? "Calls since " + date_of(board_time_of(*totals.since, now))
                           : std::string("Calls"),
              totals.calls);
  write_count(page, "board-calls-today", "Calls today", totals.calls_today);
  write_count(page, "board-messages", "Messages written", totals.messages_written);
  write_count(page, "board-uploaded", "Kilobytes uploaded", totals.uploaded_kilobytes);
  write_count(page, "board-downloaded", "Kilobytes downloaded", totals.downloaded_kilobytes);
  page.write("</tbody>\n</table>\n");
}

}  // namespace publish
