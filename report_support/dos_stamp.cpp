// MS-DOS packed dates and times, and clock readings, as text.
#include "dos_stamp.h"

namespace report {
namespace {

// The last two decimal digits of `value`, as a non-negative remainder.
unsigned two_digit_part(long long value) {
  return static_cast<unsigned>(((value % 100) + 100) % 100);
}

// "aa?bb?cc", as put_two_digit_triple writes it.
StampText two_digit_triple(unsigned first, unsigned second, unsigned third, char separator) {
  StampText text;
  put_two_digit_triple(text.chars.data(), first, second, third, separator);
  return text;
}

}  // namespace

StampText format_clock_date(const platform::LocalTime& now) {
  return two_digit_triple(two_digit_part(now.month), two_digit_part(now.day),
                          two_digit_part(now.year), '/');
}

StampText format_clock_time(const platform::LocalTime& now) {
  return two_digit_triple(two_digit_part(now.hour), two_digit_part(now.minute),
                          two_digit_part(now.second), ':');
}

}  // namespace report
