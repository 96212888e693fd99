// File: cell_scan.h
//
// Finding where a run of plain cell text ends, sixteen bytes at a time. The
// one place the compiler's vector extension (GCC and Clang) is used: each
// comparison is one instruction for all sixteen bytes on hosts with vector
// registers, and plain code elsewhere. Inline, as every cell of every row
// passes through it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace report::cell_scan {

// How many bytes of cell text are scanned together.
inline constexpr std::size_t block_size = 16;

// A block of cell text, scanned together.
using Block = unsigned char __attribute__((vector_size(block_size)));

inline Block load(const unsigned char* bytes) {
  Block block;
  std::memcpy(&block, bytes, sizeof block);
  return block;
}

inline void store(char* to, Block block) { std::memcpy(to, &block, sizeof block); }

// The position (0 to block_size - 1) of the first byte of `block` that ends
// a run of plain cell text: a NUL, '&', '<', '>' or LF, and a byte from 0x80
// up when `high_bytes_stop`. block_size when there is none.
inline unsigned first_stop(Block block, bool high_bytes_stop) {
  // Each comparison gives all ones in the lanes where it holds.
  using Lanes = signed char __attribute__((vector_size(block_size)));
  const Lanes high = high_bytes_stop ? Lanes(block >= 0x80) : Lanes{};
  const Lanes found =
      (block == 0) | (block == '&') | (block == '<') | (block == '>') | (block == '\n') | high;
  std::uint64_t halves[2];
  static_assert(sizeof halves == sizeof found);
  std::memcpy(halves, &found, sizeof halves);
  for (unsigned half = 0; half < 2; ++half) {
    if (halves[half] == 0) continue;
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(halves[half])
                                                                : std::countl_zero(halves[half]);
    return 8 * half + static_cast<unsigned>(bits) / 8;
  }
  return block_size;
}

}  // namespace report::cell_scan
