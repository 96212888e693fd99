// File: utf8_char.h
//
// The UTF-8 form of one byte of a DOS code page, as the page writer puts it
// in a cell and a code page's table holds it.
#pragma once

#include <array>
#include <cstdint>

namespace report {

// 1 to 3 bytes: every DOS code page character lies in the Basic Multilingual
// Plane.
struct Utf8Char {
  char bytes[3];
  std::uint8_t size;
};

// The UTF-8 form of each byte 0x00..0xFF of one code page.
using Utf8Table = std::array<Utf8Char, 256>;

}  // namespace report
