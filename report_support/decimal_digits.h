// File: decimal_digits.h
//
// Numbers in decimal, two digits at a time from one table, so dates, times
// and counts are written without a division per digit.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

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
constexpr unsigned decimal_digit_count(unsigned value) {
  unsigned count = 1;
  for (; value >= 100; value /= 100) count += 2;
  return count + (value >= 10 ? 1 : 0);
}

// Writes `value` in decimal, without padding, at `to`; returns the end of
// the digits.
inline char* put_unsigned(char* to, unsigned value) {
  char* const end = to + decimal_digit_count(value);
  char* digit = end;
  for (; value >= 100; value /= 100) {
    digit -= 2;
    std::memcpy(digit, two_digits(value % 100), 2);
  }
  if (value >= 10) {
    std::memcpy(digit - 2, two_digits(value), 2);
  } else {
    digit[-1] = static_cast<char>('0' + value);
  }
  return end;
}

// The characters of "aa?bb?cc", the form of every date and time shown.
inline constexpr std::size_t two_digit_triple_size = 8;

// Writes "aa?bb?cc" at `to`: three numbers, each below 100, as two digits,
// with `separator` between them. Returns the end of the eight characters.
inline char* put_two_digit_triple(char* to, unsigned first, unsigned second, unsigned third,
                                  char separator) {
  std::memcpy(to, two_digits(first), 2);
  to[2] = separator;
  std::memcpy(to + 3, two_digits(second), 2);
  to[5] = separator;
  std::memcpy(to + 6, two_digits(third), 2);
  return to + two_digit_triple_size;
}

}  // namespace report
