// The heading's stamp of a clock reading.
#include "clock_stamp.h"

#include "decimal_digits.h"

namespace report {
namespace {

// The last two decimal digits of `value`, as a non-negative remainder.
unsigned two_digit_part(long long value) {
  return static_cast<unsigned>(((value % 100) + 100) % 100);
}

}  // namespace

ClockStamp clock_stamp(const platform::LocalTime& now) {
  ClockStamp stamp;
  char* at = put_two_digit_triple(stamp.chars.data(), two_digit_part(now.month),
                                  two_digit_part(now.day), two_digit_part(now.year), '/');
  *at++ = ' ';
  put_two_digit_triple(at, two_digit_part(now.hour), two_digit_part(now.minute),
                       two_digit_part(now.second), ':');
  return stamp;
}

}  // namespace report
