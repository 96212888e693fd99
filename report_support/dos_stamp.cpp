// MS-DOS packed dates and times, and clock readings, as text.
#include "dos_stamp.h"

namespace report {
namespace {

// The last two decimal digits of `value`, as a non-negative remainder.
unsigned two_digit_part(long long value) {
  return static_cast<unsigned>(((value % 100) + 100) % 100);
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
