#include <gtest/gtest.h>

#include "record_builder.h"
#include "report_support.h"

namespace {

struct StampCase {
  std::uint16_t word;
  const char* text;
  const char* why;
};

TEST(PackedDate, WritesEveryFieldAsStored) {
  const StampCase cases[] = {
      {0, "00/00/80", "zero word: no field checked"},
      {sample::pack_date(2000, 1, 15), "01/15/00", "year 2000 wraps to 00"},
      {sample::pack_date(1998, 6, 11), "06/11/98", "ordinary date"},
      {sample::pack_date(1980, 12, 31), "12/31/80", "largest month and day"},
      {static_cast<std::uint16_t>(127 << 9 | 1 << 5 | 1), "01/01/07", "year field 127 is 2107"},
      {static_cast<std::uint16_t>(13 << 5 | 1), "13/01/80", "month 13 written as stored"},
      {static_cast<std::uint16_t>(15 << 5), "15/00/80", "month 15, day 0"},
      {0xFFFF, "15/31/07", "every bit set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(report::format_packed_date(c.word), c.text);
  }
}

TEST(PackedTime, WritesEveryFieldAsStored) {
  const StampCase cases[] = {
      {0, "00:00:00", "midnight"},
      {sample::pack_time(13, 55, 54), "13:55:54", "ordinary time"},
      {sample::pack_time(13, 55, 55), "13:55:54", "odd seconds cannot be stored"},
      {31, "00:00:62", "seconds bits 31 give 62"},
      {static_cast<std::uint16_t>(63 << 5), "00:63:00", "minutes 63"},
      {0xFFFF, "31:63:62", "every bit set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(report::format_packed_time(c.word), c.text);
  }
}

TEST(ClockStamp, DateAndTimeComeFromOneReading) {
  const report::platform::LocalTime reading{2099, 12, 31, 23, 59, 59};
  EXPECT_EQ(report::format_clock_date(reading), "12/31/99");
  EXPECT_EQ(report::format_clock_time(reading), "23:59:59");
  const report::platform::LocalTime leap_second{2000, 1, 2, 3, 4, 60};
  EXPECT_EQ(report::format_clock_date(leap_second), "01/02/00");
  EXPECT_EQ(report::format_clock_time(leap_second), "03:04:60");
}

}  // namespace
