// The frame around every report page's table.
#include "report_support.h"

namespace report {

void write_page_open(ReportStream& stream, std::string_view section_title,
                     const platform::LocalTime& now) {
  write_text(stream,
             "<html>\n\n<head>\n"
             "<meta name=\"GENERATOR\" content=\"QUORIX 1.0\">\n"
             "<title>BBS Status Report</title>\n"
             "</head>\n\n<body bgcolor=\"#C0C0C0\">\n\n"
             "<p align=\"center\"><font face=\"Arial\" size=\"3\"><strong><a name=\"top\">"
             "BBS</a> Status Report - ");
  write_text(stream, format_clock_date(now));
  write_text(stream, " ");
  write_text(stream, format_clock_time(now));
  write_text(stream,
             "</strong></font></p>\n\n<hr>\n\n"
             "<p align=\"center\"><strong><font face=\"Arial\" size=\"3\">");
  write_text(stream, section_title);
  write_text(stream,
             "</font></strong></p>\n"
             "<div align=\"center\"><center>\n\n");
}

void write_page_open(ReportStream& stream, std::string_view section_title) {
  write_page_open(stream, section_title, platform::read_local_clock());
}

void write_page_close(ReportStream& stream, PageNotice notice) {
  write_text(stream, "</table>\n");
  if (notice == PageNotice::with) {
    write_text(stream, "<p><font face=\"Arial\" size=\"1\">");
    write_text(stream, page_notice);
    write_text(stream, "</font></p>\n");
  }
  write_text(stream,
             "</center></div>\n\n"
             "<p align=\"center\"><a href=\"#top\"><font face=\"Arial\" size=\"3\">"
             "Top of page</font></a></p>\n"
             "</body>\n"
             "</html>\n");
}

}  // namespace report
