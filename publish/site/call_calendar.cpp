// The calendar of the callers log's stamps.
#include "site/call_calendar.h"

namespace publish {
namespace {

constexpr long long first_packed_year = 1980;
constexpr long long last_packed_year = first_packed_year + 127;

bool is_leap(long long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned month_length(long long year, unsigned month) {
  constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : lengths[month - 1];
}

}  // namespace

// The civil-from-days arithmetic of Howard Hinnant's date algorithms:
// years counted from 1 March, so that a leap day ends its year.
long long day_number(const CivilDate& date) {
  const long long year = date.month <= 2 ? date.year - 1 : date.year;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long year_of_era = year - era * 400;
  const long long month_from_march = date.month > 2 ? date.month - 3 : date.month + 9;
  const long long day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
  const long long day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

CivilDate date_of_day(long long day) {
  const long long shifted = day + 719468;
  const long long era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const long long day_of_era = shifted - era * 146097;
  const long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long long day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long month_from_march = (5 * day_of_year + 2) / 153;
  const auto day_of_month =
      static_cast<unsigned>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  const auto month =
      static_cast<unsigned>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day_of_month};
}

std::optional<CivilDate> unpacked_date(report::PackedDate date) {
  const CivilDate civil{first_packed_year + ((date >> 9) & 127u), (date >> 5) & 15u, date & 31u};
  if (civil.month < 1 || civil.month > 12 || civil.day < 1 ||
      civil.day > month_length(civil.year, civil.month)) {
    return std::nullopt;
  }
  return civil;
}

std::optional<report::PackedDate> packed_date(const CivilDate& date) {
  if (date.year < first_packed_year || date.year > last_packed_year) return std::nullopt;
  return static_cast<report::PackedDate>(
      (static_cast<unsigned>(date.year - first_packed_year) << 9) | (date.month << 5) | date.day);
}

std::optional<CallKey> key_days_before(const report::platform::LocalTime& now, int days) {
  if (now.month < 1 || now.month > 12 || now.day < 1 || now.hour < 0 || now.hour > 23 ||
      now.minute < 0 || now.minute > 59 || now.second < 0) {
    return std::nullopt;
  }
  const CivilDate today{now.year, static_cast<unsigned>(now.month), static_cast<unsigned>(now.day)};
  const auto date = packed_date(date_of_day(day_number(today) - days));
  if (!date) return std::nullopt;
  const auto time = static_cast<report::PackedTime>(
      (static_cast<unsigned>(now.hour) << 11) | (static_cast<unsigned>(now.minute) << 5) |
      (static_cast<unsigned>(now.second > 59 ? 59 : now.second) / 2));
  return call_key(*date, time);
}

}  // namespace publish
