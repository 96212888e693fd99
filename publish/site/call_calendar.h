// File: call_calendar.h
//
// The calendar of the callers log's stamps: MS-DOS packed dates (1980 to
// 2107) as day numbers and back, so the front page can step a day at a
// time and compare a call with the run's clock.
#pragma once

#include <cstdint>
#include <optional>

#include "packed_stamp.h"
#include "platform.h"

namespace publish {

struct CivilDate {
  long long year = 1980;
  unsigned month = 1;  // 1 to 12
  unsigned day = 1;    // 1 to its month's length
};

// Days since 1 January 1970 (negative before), for any Gregorian date.
long long day_number(const CivilDate& date);
CivilDate date_of_day(long long day);

// A packed date's calendar date, when it names a real day.
std::optional<CivilDate> unpacked_date(report::PackedDate date);
// `date` as a packed date, when it lies in the years a packed date holds.
std::optional<report::PackedDate> packed_date(const CivilDate& date);

// A call's date and time as one number that grows with them, so that
// stamps compare as numbers: the packed date above the packed time.
using CallKey = std::uint32_t;
inline CallKey call_key(report::PackedDate date, report::PackedTime time) {
  return (CallKey{date} << 16) | time;
}

// Whether a packed time names a time of day.
inline bool is_time_of_day(report::PackedTime time) {
  return (time >> 11) < 24 && ((time >> 5) & 63u) < 60 && (time & 31u) < 30;
}

// The call key of the moment `days` days before `now` (local time), when
// that moment lies in the years a packed date holds.
std::optional<CallKey> key_days_before(const report::platform::LocalTime& now, int days);

}  // namespace publish
