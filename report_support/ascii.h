// File: ascii.h
//
// ASCII letters in lower case, by no locale's idea of case, so that a name
// compares the same on every system: for the bytes of names and records
// (char, unsigned char) and the characters of paths (wchar_t on Windows).
#pragma once

#include <concepts>

namespace report {

// `c` with the capitals A to Z made small letters; every other character,
// other alphabets' letters too, as it is.
template <typename Char>
requires std::same_as<Char, char> || std::same_as<Char, unsigned char> ||
    std::same_as<Char, wchar_t>
constexpr Char ascii_lower(Char c) {
  return c >= Char{'A'} && c <= Char{'Z'} ? static_cast<Char>(c - Char{'A'} + Char{'a'}) : c;
}

}  // namespace report
