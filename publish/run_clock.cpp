// The run's reading of the clock.
#include "run_clock.h"

#include <cstdlib>
#include <optional>
#include <string_view>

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

// "YYYY-MM-DD HH:MM:SS" as a local time, its fields in their ranges.
std::optional<report::platform::LocalTime> parsed_moment(std::string_view text) {
  constexpr std::string_view form = "0000-00-00 00:00:00";
  if (text.size() != form.size()) return std::nullopt;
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
      *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  return report::platform::LocalTime{*year, *month, *day, *hour, *minute, *second};
}

}  // namespace

report::platform::LocalTime run_clock() {
  if (const char* set = std::getenv("QUORIX_NOW")) {
    if (const auto moment = parsed_moment(set)) return *moment;
  }
  return report::platform::read_local_clock();
}

}  // namespace publish
