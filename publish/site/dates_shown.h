// File: site/dates_shown.h
//
// Dates and times as every page of the site shows them: four-digit years,
// the year first ("2028-11-01 16:54:28"), so no reader has to guess the
// century or which of day and month comes first.
#pragma once

#include <string>

namespace publish {

// A number's last two decimal digits: "07".
inline std::string two_digits(long long value) {
  const long long last = (value < 0 ? -value : value) % 100;
  return std::string{static_cast<char>('0' + last / 10), static_cast<char>('0' + last % 10)};
}

// "2028-11-01".
inline std::string date_shown(long long year, long long month, long long day) {
  return two_digits(year / 100) + two_digits(year) + "-" + two_digits(month) + "-" +
         two_digits(day);
}

// "16:54:28".
inline std::string time_shown(long long hour, long long minute, long long second) {
  return two_digits(hour) + ":" + two_digits(minute) + ":" + two_digits(second);
}

}  // namespace publish
