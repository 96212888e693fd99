// File: decimal_digits.h
//
// Numbers below 100 as two decimal digits, from one table, so dates, times
// and counts are written without a division per digit.
#pragma once

#include <array>
#include <cstddef>

namespace report {

// The two digits of `value`, which is below 100: "07" for 7.
inline const char* two_digits(unsigned value) {
  static constexpr std::array<char, 200> pairs = [] {
    std::array<char, 200> digits{};
    for (std::size_t number = 0; number < 100; ++number) {
      digits[2 * number] = static_cast<char>('0' + number / 10);
      digits[2 * number + 1] = static_cast<char>('0' + number % 10);
    }
    return digits;
  }();
  return &pairs[2 * std::size_t{value}];
}

// How many decimal digits `value` takes.
inline unsigned decimal_digit_count(unsigned value) {
  unsigned count = 1;
  for (; value >= 100; value /= 100) count += 2;
  return count + (value >= 10 ? 1 : 0);
}

}  // namespace report
