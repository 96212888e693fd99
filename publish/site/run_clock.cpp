// The run's reading of the clock.
#include "site/run_clock.h"

#include <optional>
#include <string>
#include <string_view>

#include "site/dates_shown.h"

namespace publish {
namespace {

// The number of `digits` digits at `at` in `text`, when they are digits.
std::optional<int> number_at(std::string_view text, std::size_t at, std::size_t digits) {
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

int days_in_month(int year, int month) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

std::optional<GivenMoment> parsed_moment(std::string_view text) {
  constexpr std::string_view form = "0000-00-00 00:00:00";
  if (text.size() < form.size()) return std::nullopt;
  for (std::size_t at = 0; at < form.size(); ++at) {
    if (form[at] != '0' && text[at] != form[at]) return std::nullopt;
  }
  const auto year = number_at(text, 0, 4);
  const auto month = number_at(text, 5, 2);
  const auto day = number_at(text, 8, 2);
  const auto hour = number_at(text, 11, 2);
  const auto minute = number_at(text, 14, 2);
  const auto second = number_at(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 ||
      *day < 1 || *day > days_in_month(*year, *month) || *hour > 23 || *minute > 59 ||
      *second > 59) {
    return std::nullopt;
  }
  GivenMoment given{{*year, *month, *day, *hour, *minute, *second}, std::nullopt};
  std::string_view offset = text.substr(form.size());
  if (offset.empty()) return given;
  if (offset.front() == ' ') offset.remove_prefix(1);
  constexpr std::string_view offset_form = "+00:00";
  if (offset.size() != offset_form.size() || (offset[0] != '+' && offset[0] != '-') ||
      offset[3] != ':') {
    return std::nullopt;
  }
  const auto offset_hours = number_at(offset, 1, 2);
  const auto offset_minutes = number_at(offset, 4, 2);
  // The zones in use run from UTC-12:00 to UTC+14:00.
  if (!offset_hours || !offset_minutes || *offset_minutes > 59 ||
      *offset_hours * 60 + *offset_minutes > 14 * 60) {
    return std::nullopt;
  }
  const int minutes = *offset_hours * 60 + *offset_minutes;
  given.utc_offset_minutes = offset[0] == '-' ? -minutes : minutes;
  return given;
}

RunMoment run_moment(const std::optional<GivenMoment>& given) {
  const report::platform::LocalTime local =
      given ? given->local : report::platform::read_local_clock();
  if (given && given->utc_offset_minutes) return {local, *given->utc_offset_minutes};
  return {local, report::platform::utc_offset_minutes(local)};
}

std::string said_as_utc_offset(int minutes) {
  const int whole = minutes < 0 ? -minutes : minutes;
  return std::string(minutes < 0 ? "-" : "+") + two_digits(whole / 60) + ":" +
         two_digits(whole % 60);
}

}  // namespace publish
