// File: dos_stamp.h
//
// MS-DOS packed dates and times, and readings of the local clock, as the
// eight-character texts a report page shows: put where they are shown, or
// as texts of their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "decimal_digits.h"
#include "platform.h"

namespace report {

// MS-DOS date: bits 0-4 day, 5-8 month, 9-15 years since 1980.
using PackedDate = std::uint16_t;
// MS-DOS time: bits 0-4 seconds / 2, 5-10 minutes, 11-15 hours.
using PackedTime = std::uint16_t;

// The eight characters of one stamp, such as "06/11/98" or "13:55:54".
struct StampText {
  std::array<char, 8> chars{};
  std::string_view view() const { return {chars.data(), chars.size()}; }
};

// Writes "aa?bb?cc" at `to`: three numbers, each below 100, as two digits,
// with `separator` between them. Returns the end of the eight characters.
inline char* put_two_digit_triple(char* to, unsigned first, unsigned second, unsigned third,
                                  char separator) {
  std::memcpy(to, two_digits(first), 2);
  to[2] = separator;
  std::memcpy(to + 3, two_digits(second), 2);
  to[5] = separator;
  std::memcpy(to + 6, two_digits(third), 2);
  return to + 8;
}

// MM/DD/YY, the year being (1980 + year field) modulo 100. No field is
// checked: every value is written as stored, so a zero word gives
// "00/00/80" and a month of 13 gives "13/..".
inline char* put_packed_date(char* to, PackedDate date) {
  const unsigned day = date & 31u;
  const unsigned month = (date >> 5) & 15u;
  const unsigned year_field = (date >> 9) & 127u;
  return put_two_digit_triple(to, month, day, (1980 + year_field) % 100, '/');
}

// HH:MM:SS on the 24-hour clock. No field is checked: hours up to 31 and
// minutes up to 63 are written as stored; seconds are always even (up to 62).
inline char* put_packed_time(char* to, PackedTime time) {
  const unsigned hours = (time >> 11) & 31u;
  const unsigned minutes = (time >> 5) & 63u;
  const unsigned seconds = (time & 31u) * 2;
  return put_two_digit_triple(to, hours, minutes, seconds, ':');
}

// The same as texts of their own. (Rows write theirs in place with the put_
// functions, inline, as every row shows one or two.)
inline StampText format_packed_date(PackedDate date) {
  StampText text;
  put_packed_date(text.chars.data(), date);
  return text;
}
inline StampText format_packed_time(PackedTime time) {
  StampText text;
  put_packed_time(text.chars.data(), time);
  return text;
}

// A clock reading as MM/DD/YY and as HH:MM:SS. Each number is written as
// its last two decimal digits, taken as a non-negative remainder, so the
// text is digits and separators whatever the reading holds (the year -5
// gives "95", the year 2^31 + 1900 gives "48").
StampText format_clock_date(const platform::LocalTime& now);
StampText format_clock_time(const platform::LocalTime& now);

// The length of a clock stamp in a page's heading, "MM/DD/YY HH:MM:SS": the
// date, a space and the time.
inline constexpr std::size_t clock_stamp_size = 2 * StampText{}.chars.size() + 1;

}  // namespace report
