// MS-DOS packed dates and times as text.
#include "report_support.h"

namespace report {
namespace {

// "aa?bb?cc" with each number as two digits; every caller's numbers are
// below 100 by construction.
std::string two_digit_triple(unsigned first, unsigned second, unsigned third, char separator) {
  std::string text(8, separator);
  const unsigned values[] = {first, second, third};
  for (std::size_t i = 0; i < 3; ++i) {
    text[3 * i] = static_cast<char>('0' + values[i] / 10);
    text[3 * i + 1] = static_cast<char>('0' + values[i] % 10);
  }
  return text;
}

}  // namespace

std::string format_packed_date(PackedDate date) {
  const unsigned day = date & 31u;
  const unsigned month = (date >> 5) & 15u;
  const unsigned year_field = (date >> 9) & 127u;
  return two_digit_triple(month, day, (1980 + year_field) % 100, '/');
}

std::string format_packed_time(PackedTime time) {
  const unsigned hours = (time >> 11) & 31u;
  const unsigned minutes = (time >> 5) & 63u;
  const unsigned seconds = (time & 31u) * 2;
  return two_digit_triple(hours, minutes, seconds, ':');
}

std::string format_clock_date(const platform::LocalTime& now) {
  return two_digit_triple(static_cast<unsigned>(now.month), static_cast<unsigned>(now.day),
                          static_cast<unsigned>(now.year % 100), '/');
}

std::string format_clock_time(const platform::LocalTime& now) {
  return two_digit_triple(static_cast<unsigned>(now.hour), static_cast<unsigned>(now.minute),
                          static_cast<unsigned>(now.second), ':');
}

}  // namespace report
