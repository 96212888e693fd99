// What the pages note as they read their data files.
#include "site/page_readings.h"

#include <algorithm>

namespace publish {

CallTally::CallTally(const report::platform::LocalTime& now) {
  const auto at_run = key_days_before(now, 0);
  const auto day_before = key_days_before(now, 1);
  const auto week_before = key_days_before(now, 7);
  // A window reaching back before the packed dates holds every call before
  // the run; none counts when the run lies outside them.
  if (at_run) {
    now_ = *at_run;
    day_before_ = day_before.value_or(0);
    week_before_ = week_before.value_or(0);
    recent_from_ = week_before_ >> 16;
  }
}

void CallTally::start_over() {
  for (auto& year : by_year_) year.reset();
  by_hour_field_.fill(0);
  in_last_day = 0;
  in_last_week = 0;
  last_count = 0;
}

void CallTally::note_in_a_new_year(report::PackedDate date, report::PackedTime time) {
  auto& year = by_year_[date >> year_shift];
  year = std::make_unique<std::uint32_t[]>(days_of_a_year_field + 1);
  ++year[date & days_of_a_year_field];
  ++by_hour_field_[time >> hour_shift];
  if (date >= recent_from_) note_recent(date, time);
}

void CallTally::note_recent(report::PackedDate date, report::PackedTime time) {
  const CallKey key = call_key(date, time);
  if (key <= week_before_ || key > now_) return;
  // A stamp that names no day or no time may still fall between two that do.
  if (!is_time_of_day(time) || !unpacked_date(date)) return;
  ++in_last_week;
  if (key > day_before_) ++in_last_day;
}

void CallTally::note_last(std::span<const unsigned char> call) {
  if (last_count == last.size()) {
    std::rotate(last.begin(), last.begin() + 1, last.end());
    --last_count;
  }
  std::copy_n(call.begin(), layout::caller::record_size, last[last_count++].begin());
}

unsigned long long CallTally::calls() const {
  unsigned long long calls = 0;
  for (const unsigned long long in_hour : by_hour_field_) calls += in_hour;
  return calls;
}

std::uint32_t CallTally::calls_on(report::PackedDate date) const {
  const auto& year = by_year_[date >> year_shift];
  return year ? year[date & days_of_a_year_field] : 0;
}

report::PackedDate CallTally::newest_date() const {
  for (std::size_t year = by_year_.size(); year-- > 0;) {
    if (!by_year_[year]) continue;
    for (std::size_t day = days_of_a_year_field + 1; day-- > 0;) {
      if (by_year_[year][day] != 0)
        return static_cast<report::PackedDate>((year << year_shift) | day);
    }
  }
  return 0;
}

}  // namespace publish
