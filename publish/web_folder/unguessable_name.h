// File: unguessable_name.h
//
// The random part of the names a run creates its files under in the web
// folder before it gives them their own, so that no other account can plant
// something at one beforehand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace publish {

// 64 random bits, as this many lowercase hexadecimal digits.
inline constexpr std::size_t unguessable_digits = 16;

inline std::string unguessable_part() {
  std::random_device random;
  std::uint64_t bits = (std::uint64_t{random()} << 32) | random();
  constexpr char hex[] = "0123456789abcdef";
  std::string digits;
  for (std::size_t digit = 0; digit < unguessable_digits; ++digit, bits >>= 4) {
    digits += hex[bits & 0xF];
  }
  return digits;
}

}  // namespace publish
