// MS-DOS packed dates and times, and clock readings, as text.
#include "dos_stamp.h"

#include <cstring>

#include "decimal_digits.h"

namespace report {
namespace {

// The last two decimal digits of `value`, as a non-negative remainder.
unsigned two_digit_part(long long value) {
  return static_cast<unsigned>(((value % 100) + 100) % 100);
}

// "aa?bb?cc": three numbers, each below 100, as two digits, with
// `separator` between them.
StampText two_digit_triple(unsigned first, unsigned second, unsigned third, char separator) {
  StampText text;
  std::memcpy(&text.chars[0], two_digits(first), 2);
  text.chars[2] = separator;
  std::memcpy(&text.chars[3], two_digits(second), 2);
  text.chars[5] = separator;
  std::memcpy(&text.chars[6], two_digits(third), 2);
  return text;
}

}  // namespace

StampText format_packed_date(PackedDate date) {
  const unsigned day = date & 31u;
  const unsigned month = (date >> 5) & 15u;
  const unsigned year_field = (date >> 9) & 127u;
  return two_digit_triple(month, day, (1980 + year_field) % 100, '/');
}

StampText format_packed_time(PackedTime time) {
  const unsigned hours = (time >> 11) & 31u;
  const unsigned minutes = (time >> 5) & 63u;
  const unsigned seconds = (time & 31u) * 2;
  return two_digit_triple(hours, minutes, seconds, ':');
}

StampText format_clock_date(const platform::LocalTime& now) {
  return two_digit_triple(two_digit_part(now.month), two_digit_part(now.day),
                          two_digit_part(now.year), '/');
}

StampText format_clock_time(const platform::LocalTime& now) {
  return two_digit_triple(two_digit_part(now.hour), two_digit_part(now.minute),
                          two_digit_part(now.second), ':');
}

}  // namespace report
