// The frame around every report page's table.
#include "report_support.h"

namespace report {
namespace {

constexpr auto page_head =
    stored_text("<html>\n\n<head>\n", "<meta name=\"GENERATOR\" content=\"QUORIX 1.0\">\n",
                "<title>BBS Status Report</title>\n", "</head>\n\n<body bgcolor=\"#C0C0C0\">\n\n",
                "<p align=\"center\"><font face=\"Arial\" size=\"3\"><strong><a name=\"top\">",
                "BBS</a> Status Report - ");
constexpr auto stamp_to_title =
    stored_text("</strong></font></p>\n\n<hr>\n\n",
                "<p align=\"center\"><strong><font face=\"Arial\" size=\"3\">");
constexpr auto title_to_table =
    stored_text("</font></strong></p>\n", "<div align=\"center\"><center>\n\n");

constexpr auto table_end = stored_text("</table>\n");
constexpr auto notice_open = stored_text("<p><font face=\"Arial\" size=\"1\">");
constexpr auto notice_close = stored_text("</font></p>\n");
constexpr auto page_end = stored_text("</center></div>\n\n",
                                      "<p align=\"center\"><a href=\"#top\"><font face=\"Arial\" "
                                      "size=\"3\">Top of page</font></a></p>\n",
                                      "</body>\n", "</html>\n");

}  // namespace

void write_page_open(ReportStream& stream, std::string_view section_title,
                     const platform::LocalTime& now) {
  write_stored(stream, page_head);
  write_text(stream, format_clock_date(now) + " " + format_clock_time(now));
  write_stored(stream, stamp_to_title);
  write_text(stream, section_title);
  write_stored(stream, title_to_table);
}

void write_page_open(ReportStream& stream, std::string_view section_title) {
  write_page_open(stream, section_title, platform::read_local_clock());
}

void write_page_close(ReportStream& stream, PageNotice notice) {
  write_stored(stream, table_end);
  if (notice == PageNotice::with) {
    write_stored(stream, notice_open);
    write_text(stream, page_notice);
    write_stored(stream, notice_close);
  }
  write_stored(stream, page_end);
}

}  // namespace report
