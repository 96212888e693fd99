// File: packed_stamp.h
//
// The dates and times a BBS stores in its records, MS-DOS packed words, as
// the eight characters a row shows. Inline, as every row shows one or two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decimal_digits.h"

namespace report {

// MS-DOS date: bits 0-4 day, 5-8 month, 9-15 years since 1980.
using PackedDate = std::uint16_t;
// MS-DOS time: bits 0-4 seconds / 2, 5-10 minutes, 11-15 hours.
using PackedTime = std::uint16_t;

// Every stamp is eight characters: "06/11/98", "13:55:54".
inline constexpr std::size_t packed_stamp_size = two_digit_triple_size;

// Writes MM/DD/YY at `to`, the year being (1980 + year field) modulo 100;
// returns the end of the stamp. No field is checked: every value is written
// as stored, so a zero word gives "00/00/80" and a month of 13 gives "13/..".
inline char* put_packed_date(char* to, PackedDate date) {
  const unsigned day = date & 31u;
  const unsigned month = (date >> 5) & 15u;
  const unsigned year_field = (date >> 9) & 127u;
  return put_two_digit_triple(to, month, day, (1980 + year_field) % 100, '/');
}

// Every date of the site's pages is ten characters: "1998-06-11".
inline constexpr std::size_t iso_date_size = 10;

// Writes YYYY-MM-DD at `to`, the year 1980 + the year field (1980 to 2107),
// so no reader has to guess the century or which of day and month comes
// first; returns the end of the date. As put_packed_date, no field is
// checked: a zero word gives "1980-00-00".
inline char* put_iso_date(char* to, PackedDate date) {
  const unsigned day = date & 31u;
  const unsigned month = (date >> 5) & 15u;
  const unsigned year = 1980 + ((date >> 9) & 127u);
  std::memcpy(to, two_digits(year / 100), 2);
  return put_two_digit_triple(to + 2, year % 100, month, day, '-');
}

// Writes HH:MM:SS on the 24-hour clock at `to`; returns the end of the
// stamp. No field is checked: hours up to 31 and minutes up to 63 are
// written as stored; seconds are always even (up to 62).
inline char* put_packed_time(char* to, PackedTime time) {
  const unsigned hours = (time >> 11) & 31u;
  const unsigned minutes = (time >> 5) & 63u;
  const unsigned seconds = (time & 31u) * 2;
  return put_two_digit_triple(to, hours, minutes, seconds, ':');
}

}  // namespace report
