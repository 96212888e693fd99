// The calendar of the callers log's stamps, and the calls the front page
// counts against the run's clock.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "record_builder.h"
#include "site/call_calendar.h"
#include "site/page_readings.h"

namespace {

using publish::CivilDate;

// Every packed date that names a day is the day after the one before it,
// from 1 January 1980 to 31 December 2107, and goes there and back.
TEST(CallCalendar, EveryPackedDateThatNamesADayFollowsTheOneBefore) {
  std::optional<long long> previous;
  unsigned long long days = 0;
  for (unsigned word = 0; word <= 0xFFFF; ++word) {
    const auto date = static_cast<report::PackedDate>(word);
    const auto civil = publish::unpacked_date(date);
    if (!civil) continue;
    const long long day = publish::day_number(*civil);
    if (previous) {
      ASSERT_EQ(day, *previous + 1) << word;
    }
    previous = day;
    ++days;
    const CivilDate back = publish::date_of_day(day);
    ASSERT_EQ(publish::packed_date(back), date) << word;
  }
  EXPECT_EQ(days, 46751U);  // 128 years, 31 of them leap (2100 is not)
  EXPECT_EQ(publish::day_number({1980, 1, 1}), 3652);
  EXPECT_EQ(publish::day_number({2000, 2, 29}) + 1, publish::day_number({2000, 3, 1}));
  EXPECT_FALSE(publish::unpacked_date(sample::pack_date(2100, 2, 29)));
  EXPECT_FALSE(publish::packed_date({1979, 12, 31}));
  EXPECT_FALSE(publish::packed_date({2108, 1, 1}));
}

// The windows end at the run and reach back 24 hours and 7 days, across a
// year's end; a stamp that names no day or no time is in neither.
TEST(CallTally, CountsTheCallsOfTheDayAndTheWeekBeforeTheRun) {
  const report::platform::LocalTime now{2026, 1, 1, 0, 30, 0};
  struct Case {
    const char* what;
    std::uint16_t date;
    std::uint16_t time;
    bool in_day;
    bool in_week;
  };
  const Case cases[] = {
      {"at the run", sample::pack_date(2026, 1, 1), sample::pack_time(0, 30, 0), true, true},
      {"after the run", sample::pack_date(2026, 1, 1), sample::pack_time(0, 30, 2), false, false},
      {"a day after", sample::pack_date(2026, 1, 2), sample::pack_time(0, 0, 0), false, false},
      {"just within the day", sample::pack_date(2025, 12, 31), sample::pack_time(0, 30, 2), true,
       true},
      {"24 hours before", sample::pack_date(2025, 12, 31), sample::pack_time(0, 30, 0), false,
       true},
      {"just within the week", sample::pack_date(2025, 12, 25), sample::pack_time(0, 30, 2), false,
       true},
      {"7 days before", sample::pack_date(2025, 12, 25), sample::pack_time(0, 30, 0), false, false},
      {"a year before", sample::pack_date(2025, 1, 1), sample::pack_time(0, 30, 0), false, false},
      {"month 13 of the year before", sample::pack_date(2025, 13, 1), sample::pack_time(12, 0, 0),
       false, false},
      {"day 0", sample::pack_date(2026, 1, 0), sample::pack_time(0, 10, 0), false, false},
      {"hour 25", sample::pack_date(2025, 12, 31), sample::pack_time(25, 0, 0), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    publish::CallTally tally(now);
    tally.note(sample::encode_call({"Caller", "Place", c.date, c.time}));
    EXPECT_EQ(tally.calls(), 1U);
    EXPECT_EQ(tally.in_last_day, c.in_day ? 1U : 0U);
    EXPECT_EQ(tally.in_last_week, c.in_week ? 1U : 0U);
  }
}

// A run on a clock the packed dates cannot hold counts no recent calls,
// whatever the stamps.
TEST(CallTally, AClockBeyondThePackedDatesCountsNoRecentCalls) {
  for (const report::platform::LocalTime now : {report::platform::LocalTime{1970, 1, 1, 0, 0, 0},
                                                report::platform::LocalTime{2108, 1, 1, 0, 0, 0}}) {
    SCOPED_TRACE(now.year);
    publish::CallTally tally(now);
    tally.note(sample::encode_call({"Caller", "", sample::pack_date(1980, 1, 1), 0}));
    tally.note(sample::encode_call({"Caller", "", 0xFFFF, sample::pack_time(23, 59, 58)}));
    EXPECT_EQ(tally.calls(), 2U);
    EXPECT_EQ(tally.in_last_week, 0U);
  }
}

// By date and hour; the last calls kept, oldest first; a reading started
// over forgets the one before.
TEST(CallTally, CountsByDateAndHourAndKeepsTheLastCalls) {
  publish::CallTally tally({2026, 1, 1, 0, 0, 0});
  for (int pass = 0; pass < 2; ++pass) {
    tally.start_over();
    for (int call = 1; call <= 12; ++call) {
      const auto record = sample::encode_call({"Caller " + std::to_string(call), "",
                                               sample::pack_date(2025, 6, 1 + call % 2),
                                               sample::pack_time(call % 3, 0, 0)});
      tally.note(record);
      tally.note_last(record);
    }
  }
  EXPECT_EQ(tally.calls(), 12U);
  EXPECT_EQ(tally.calls_on(sample::pack_date(2025, 6, 1)), 6U);
  EXPECT_EQ(tally.calls_on(sample::pack_date(2025, 6, 2)), 6U);
  EXPECT_EQ(tally.newest_date(), sample::pack_date(2025, 6, 2));
  EXPECT_EQ(tally.calls_in_hour(0) + tally.calls_in_hour(1) + tally.calls_in_hour(2), 12U);
  EXPECT_EQ(tally.calls_in_hour(0), 4U);
  ASSERT_EQ(tally.last_count, publish::last_calls_kept);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(tally.last.front().data())), "Caller 3");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(tally.last.back().data())), "Caller 12");
}

}  // namespace
