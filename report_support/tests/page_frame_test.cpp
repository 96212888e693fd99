#include <gtest/gtest.h>

#include "report_support.h"
#include "test_support.h"

namespace {

// The rest of the frame, both closings and both notices are fixed byte for
// byte by the golden pages and the end-to-end console texts; the golden
// pages mask the stamp.
TEST(PageFrame, TheHeadingCarriesTheReadingItIsGiven) {
  const report::platform::LocalTime reading{1998, 6, 11, 13, 55, 55};
  const std::string page = testing_support::render(
      [&](report::PageWriter& out) { report::write_page_open(out, "Callers Log", reading); });
  EXPECT_EQ(testing_support::stamp_of(page), "06/11/98 13:55:55");
}

}  // namespace
