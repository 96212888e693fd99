// File: decimal_digits.h
//
// Numbers below 100 as two decimal digits, from one table, so dates, times
// and counts are written without a division per digit.
#pragma once

#include <array>
#include <cstddef>

namespace report {

inline constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t value = 0; value < 100; ++value) {
    pairs[2 * value] = static_cast<char>('0' + value / 10);
    pairs[2 * value + 1] = static_cast<char>('0' + value % 10);
  }
  return pairs;
}();

// The two digits of `value`, which is below 100: "07" for 7.
inline const char* two_digits(unsigned value) { return &digit_pairs[2 * std::size_t{value}]; }

}  // namespace report
