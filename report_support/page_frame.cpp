// The frame around every report page's table.
#include "page_frame.h"

#include "clock_stamp.h"

namespace report {
namespace {

constexpr auto head_start = fixed_text("<html>\n\n<head>\n");
constexpr auto utf8_declaration = fixed_text(utf8_declaration_line, "\n");
constexpr auto page_head =
    fixed_text(generator_line, "\n", "<title>BBS Status Report</title>\n",
               "</head>\n\n<body bgcolor=\"#C0C0C0\">\n\n",
               "<p align=\"center\"><font face=\"Arial\" size=\"3\"><strong><a name=\"top\">",
               "BBS</a> Status Report - ");
constexpr auto stamp_to_title =
    fixed_text("</strong></font></p>\n\n<hr>\n\n",
               "<p align=\"center\"><strong><font face=\"Arial\" size=\"3\">");
constexpr auto title_to_table =
    fixed_text("</font></strong></p>\n", "<div align=\"center\"><center>\n\n");

constexpr auto table_end = fixed_text("</table>\n");
constexpr auto notice_open = fixed_text("<p><font face=\"Arial\" size=\"1\">");
constexpr auto notice_close = fixed_text("</font></p>\n");
constexpr auto page_end = fixed_text("</center></div>\n\n",
                                     "<p align=\"center\"><a href=\"#top\"><font face=\"Arial\" "
                                     "size=\"3\">Top of page</font></a></p>\n",
                                     "</body>\n", "</html>\n");

}  // namespace

void write_page_open(PageWriter& page, std::string_view section_title,
                     const platform::LocalTime& now) {
  page.write(head_start);
  if (page.writes_utf8()) page.write(utf8_declaration);
  page.write(page_head);
  page.write_unchanged(clock_stamp(now).view());
  page.write(stamp_to_title);
  page.write(section_title);
  page.write(title_to_table);
}

void write_page_open(PageWriter& page, std::string_view section_title) {
  write_page_open(page, section_title, page.stamp() ? *page.stamp() : platform::read_local_clock());
}

void write_page_close(PageWriter& page, PageNotice notice) {
  page.write(table_end);
  if (notice == PageNotice::with) {
    page.write(notice_open);
    page.write(page_notice);
    page.write(notice_close);
  }
  page.write(page_end);
}

}  // namespace report
