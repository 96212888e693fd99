#include <gtest/gtest.h>

#include "report_support.h"
#include "test_support.h"

namespace {

using testing_support::render;

TEST(PageFrame, OpeningCarriesTitleAndStampWithCrLfLineEnds) {
  const report::platform::LocalTime stamp{1998, 6, 11, 13, 55, 55};
  const std::string page =
      render([&](report::PageWriter& out) { report::write_page_open(out, "Callers Log", stamp); });
  EXPECT_EQ(page,
            "<html>\r\n\r\n<head>\r\n"
            "<meta name=\"GENERATOR\" content=\"QUORIX 1.0\">\r\n"
            "<title>BBS Status Report</title>\r\n"
            "</head>\r\n\r\n<body bgcolor=\"#C0C0C0\">\r\n\r\n"
            "<p align=\"center\"><font face=\"Arial\" size=\"3\"><strong><a name=\"top\">"
            "BBS</a> Status Report - 06/11/98 13:55:55</strong></font></p>\r\n\r\n<hr>\r\n\r\n"
            "<p align=\"center\"><strong><font face=\"Arial\" size=\"3\">Callers Log"
            "</font></strong></p>\r\n"
            "<div align=\"center\"><center>\r\n\r\n");
}

TEST(PageFrame, ClosingWithAndWithoutNotice) {
  const std::string tail =
      "</center></div>\r\n\r\n"
      "<p align=\"center\"><a href=\"#top\"><font face=\"Arial\" size=\"3\">Top of page"
      "</font></a></p>\r\n</body>\r\n</html>\r\n";
  EXPECT_EQ(render([](report::PageWriter& out) {
              report::write_page_close(out, report::PageNotice::without);
            }),
            "</table>\r\n" + tail);
  EXPECT_EQ(render([](report::PageWriter& out) {
              report::write_page_close(out, report::PageNotice::with);
            }),
            "</table>\r\n<p><font face=\"Arial\" size=\"1\">" + std::string(report::page_notice) +
                "</font></p>\r\n" + tail);
}

TEST(PageFrame, NoticesAreSingleLinePlainText) {
  for (const std::string_view text : {report::notice_line, report::page_notice}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find_first_of("<>&%"), std::string_view::npos);
    for (const char c : text) EXPECT_LT(static_cast<unsigned char>(c), 128);
  }
  EXPECT_EQ(report::notice_line.find('\n'), report::notice_line.size() - 1);
  EXPECT_EQ(report::page_notice.find('\n'), std::string_view::npos);
  EXPECT_LT(report::page_notice.size(), report::notice_line.size());
}

}  // namespace
