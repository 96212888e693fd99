/*
 * Checks the date and time texts that reports show, from two sources. Packed 16-bit words go
 * through a row piece and must come out as stored, even when they name no real date or time. Clock
 * readings start from a std::tm made by hand, so the results don't depend on the current time, and
 * must always give two digits per field.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <string>

#include "record_builder.h"
#include "report_support.h"
#include "test_support.h"

namespace {

using testing_support::render;

// A stamp as a row writes it.
template <class Stamp>
std::string in_a_row(std::uint16_t word) {
  // Stamp can't be deduced from the word, so callers name the row piece, row::Date or row::Time.
  return render([&](report::PageWriter& page) { report::write_row(page, Stamp{word}); });
}

struct StampCase {
  std::uint16_t word;
  const char* text;
  const char* why;
};

TEST(PackedDate, WritesEveryFieldAsStored) {
  // The day is in bits 0 to 4, the month in bits 5 to 8 and the years since 1980 in bits 9 to 15.
  // Thus 0xFFFF is day 31, month 15 and year 1980 + 127 = 2107, shown as 07.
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
    EXPECT_EQ(in_a_row<report::row::Date>(c.word), c.text);
  }
}

TEST(PackedTime, WritesEveryFieldAsStored) {
  // Seconds are stored halved in bits 0 to 4, minutes in bits 5 to 10 and hours in bits 11 to 15.
  // So 55 seconds becomes 27 and reads back as 54.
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
    EXPECT_EQ(in_a_row<report::row::Time>(c.word), c.text);
  }
}

TEST(ClockStamp, DigitsAndSeparatorsWhateverTheReading) {
  struct Case {
    std::tm local;      // as the C library gives it
    const char* stamp;  // the date and the time, as the heading shows them
    const char* why;
  };
  constexpr int int_max = std::numeric_limits<int>::max();
  constexpr int int_min = std::numeric_limits<int>::min();
  // Each field shows its value modulo 100, never negative: hour 124 gives 24 and second -1 gives
  // 99. tm_year counts from 1900 and tm_mon from 0, so -1905 is the year -5, shown as 95. With
  // int_max the year is 2147485547, more than a 32-bit int holds, and shows as 47. Fields not
  // named in a case are zero, which makes the month 01.
  const Case cases[] = {
      {{.tm_sec = 55, .tm_min = 55, .tm_hour = 13, .tm_mday = 11, .tm_mon = 5, .tm_year = 98},
       "06/11/98 13:55:55",
       "ordinary reading"},
      {{.tm_sec = 60, .tm_min = 4, .tm_hour = 3, .tm_mday = 2, .tm_mon = 0, .tm_year = 100},
       "01/02/00 03:04:60",
       "leap second in 2000"},
      {{.tm_sec = 59, .tm_min = 59, .tm_hour = 23, .tm_mday = 31, .tm_mon = 11, .tm_year = 199},
       "12/31/99 23:59:59",
       "last second of 2099"},
      {{.tm_mday = 1, .tm_year = -1905}, "01/01/95 00:00:00", "the year -5"},
      {{.tm_mday = 1, .tm_year = int_max}, "01/01/47 00:00:00", "a year past 2^31"},
      {{.tm_mday = 1, .tm_year = int_min},
       "01/01/52 00:00:00",
       "the lowest year the library holds"},
      {{.tm_sec = -1, .tm_min = 61, .tm_hour = 124, .tm_mday = 1},
       "01/01/00 24:61:99",
       "time fields out of range"},
      {{}, "01/00/00 00:00:00", "a reading the library could not make: all zeros"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const report::platform::LocalTime now = report::platform::local_time_of(c.local);
    EXPECT_EQ(report::clock_stamp(now).view(), c.stamp);
  }
}

}  // namespace
