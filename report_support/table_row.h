// File: table_row.h
//
// A row of a report table, described once as a list of typed pieces: the
// fixed texts of the markup and the record's values between them. The list
// writes the row, and the compiler sums the pieces' greatest lengths into
// the room the row is given, so the two cannot drift apart:
//
//   report::write_row(page, row::Fixed<row_start>{}, row::Text{call.name},
//                     row::Fixed<between_cells>{}, row::Count{call.call_count}, ...);
//
// A new kind of value is a new piece: its greatest length, and a write that
// keeps within it. Where the page writer checks room (checks_room), each
// piece is checked against its own greatest length as it is written.
#pragma once

#include <concepts>
#include <cstddef>
#include <limits>

#include "decimal_digits.h"
#include "packed_stamp.h"
#include "page_writer.h"
#include "record_text.h"

namespace report {
namespace row {

// A fixed text of the markup, made by fixed_text.
template <const auto& text>
struct Fixed {
  static constexpr std::size_t longest = text.size();
  void write_to(BoundedWriter& out) const { out.write(text); }
};

// The value of a record's text field, as cell content.
template <std::size_t Width>
struct Text {
  static constexpr std::size_t longest = BoundedWriter::longest_cell_value(Width);
  const RecordText<Width>& value;
  void write_to(BoundedWriter& out) const { out.write_text_cell_value(value); }
};
template <std::size_t Width>
Text(const RecordText<Width>&) -> Text<Width>;

// A count of a record, in decimal without padding.
template <std::unsigned_integral Number>
struct Count {
  static constexpr std::size_t longest = decimal_digit_count(std::numeric_limits<Number>::max());
  Number value;
  void write_to(BoundedWriter& out) const { out.write_put(put_unsigned, value); }
};
template <std::unsigned_integral Number>
Count(Number) -> Count<Number>;

struct Date {
  static constexpr std::size_t longest = packed_stamp_size;
  PackedDate value;
  void write_to(BoundedWriter& out) const { out.write_put(put_packed_date, value); }
};

struct IsoDate {
  static constexpr std::size_t longest = iso_date_size;
  PackedDate value;
  void write_to(BoundedWriter& out) const { out.write_put(put_iso_date, value); }
};

struct Time {
  static constexpr std::size_t longest = packed_stamp_size;
  PackedTime value;
  void write_to(BoundedWriter& out) const { out.write_put(put_packed_time, value); }
};

template <class Piece>
void write_piece(BoundedWriter& out, const Piece& piece) {
  [[maybe_unused]] const char* const start = out.end();
  piece.write_to(out);
  if constexpr (checks_room) {
    BoundedWriter::check_within(static_cast<std::size_t>(out.end() - start), Piece::longest);
  }
}

}  // namespace row

// Writes one row made of `pieces`, in order, into room for the longest row
// they can make.
template <class... Pieces>
void write_row(PageWriter& page, const Pieces&... pieces) {
  constexpr std::size_t longest = (std::size_t{0} + ... + Pieces::longest);
  page.write_bounded(longest, [&](BoundedWriter& out) { (row::write_piece(out, pieces), ...); });
}

}  // namespace report
