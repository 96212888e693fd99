// MS-DOS packed dates and times, and clock readings, as text.
#include "dos_stamp.h"

namespace report {
namespace {

// The last two decimal digits of `value`, as a non-negative remainder.
unsigned two_digit_part(long long value) {
  return static_cast<unsigned>(((value % 100) + 100) % 100);
}

// "aa?bb?cc": each number as two digits, with `separator` between them.
StampText two_digit_triple(long long first, long long second, long long third, char separator) {
  StampText text;
  char* out = text.chars.data();
  const long long values[] = {first, second, third};
  for (const long long value : values) {
    const unsigned digits = two_digit_part(value);
    if (out != text.chars.data()) *out++ = separator;
    *out++ = static_cast<char>('0' + digits / 10);
    *out++ = static_cast<char>('0' + digits % 10);
  }
  return text;
}

}  // namespace

StampText format_packed_date(PackedDate date) {
  const unsigned day = date & 31u;
  const unsigned month = (date >> 5) & 15u;
  const unsigned year_field = (date >> 9) & 127u;
  return two_digit_triple(month, day, 1980 + year_field, '/');
}

StampText format_packed_time(PackedTime time) {
  const unsigned hours = (time >> 11) & 31u;
  const unsigned minutes = (time >> 5) & 63u;
  const unsigned seconds = (time & 31u) * 2;
  return two_digit_triple(hours, minutes, seconds, ':');
}

StampText format_clock_date(const platform::LocalTime& now) {
  return two_digit_triple(now.month, now.day, now.year, '/');
}

StampText format_clock_time(const platform::LocalTime& now) {
  return two_digit_triple(now.hour, now.minute, now.second, ':');
}

}  // namespace report
