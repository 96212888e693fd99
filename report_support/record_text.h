// File: record_text.h
//
// A text field of a decoded record, kept with sixteen NULs after it. A cell's
// value ends at the field's first NUL or at its end, so these NULs end every
// value: the page writer scans it sixteen bytes at a time with no count of
// bytes left and never reads past the padding.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "cell_scan.h"

namespace report {

template <std::size_t Width>
class RecordText {
 public:
  static constexpr std::size_t width = Width;
  static constexpr std::size_t padding = cell_scan::block_size;

  // The field's bytes as stored in the record, NULs and all.
  std::span<unsigned char, Width> stored() { return std::span(bytes_).template first<Width>(); }
  std::span<const unsigned char, Width> stored() const {
    return std::span(bytes_).template first<Width>();
  }

  // The stored bytes followed by `padding` NULs.
  const unsigned char* nul_padded() const { return bytes_.data(); }

 private:
  std::array<unsigned char, Width + padding> bytes_{};
};

}  // namespace report
