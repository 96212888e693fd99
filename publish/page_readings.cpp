// What the pages note as they read their data files.
#include "page_readings.h"

#include <algorithm>

#include "packed_stamp.h"

namespace publish {

CallTally::CallTally(const report::platform::LocalTime& now) : by_date(std::size_t{1} << 16) {
  const auto at_run = key_days_before(now, 0);
  const auto day_before = key_days_before(now, 1);
  const auto week_before = key_days_before(now, 7);
  // A window reaching back before the packed dates holds every call before
  // the run.
  if (at_run) {
    now_ = *at_run;
    day_before_ = day_before.value_or(0);
    week_before_ = week_before.value_or(0);
  }
}

void CallTally::start_over() {
  calls = 0;
  in_last_day = 0;
  in_last_week = 0;
  std::fill(by_date.begin(), by_date.end(), 0);
  by_hour.fill(0);
}

void CallTally::note(std::span<const unsigned char> call) {
  namespace field = layout::caller;
  const auto bytes = call.first<field::record_size>();
  report::PackedDate date = 0;
  report::PackedTime time = 0;
  layout::read_word<field::call_date, field::records>(bytes, date);
  layout::read_word<field::call_time, field::records>(bytes, time);
  std::copy(bytes.begin(), bytes.end(), last[calls % last_calls_kept].begin());
  ++calls;
  ++by_date[date];
  if (!is_time_of_day(time)) return;
  ++by_hour[time >> 11];
  const CallKey key = call_key(date, time);
  // A stamp that names no day may still fall between two that do.
  if (key <= now_ && key > week_before_ && unpacked_date(date)) {
    ++in_last_week;
    if (key > day_before_) ++in_last_day;
  }
}

}  // namespace publish
