// File: clock_stamp.h
//
// The stamp in a page's heading: one reading of the local clock as
// "MM/DD/YY HH:MM:SS".
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "decimal_digits.h"
#include "platform.h"

namespace report {

// The date, a space and the time.
inline constexpr std::size_t clock_stamp_size = 2 * two_digit_triple_size + 1;

struct ClockStamp {
  std::array<char, clock_stamp_size> chars{};
  std::string_view view() const { return {chars.data(), chars.size()}; }
};

// Each number is written as its last two decimal digits, taken as a
// non-negative remainder, so the stamp is digits and separators whatever the
// reading holds (the year -5 gives "95", the year 2^31 + 1900 gives "48").
ClockStamp clock_stamp(const platform::LocalTime& now);

}  // namespace report
