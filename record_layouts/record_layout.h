// File: record_layout.h
//
// A field of a fixed-size record: where it lies, how wide it is, what it
// holds, and reading it from a record's bytes. Each record's table of fields
// is in its own header (user_layout.h, caller_layout.h); the programs decode
// by it and the sample generator encodes by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace layout {

enum class Kind {
  text,  // single-byte text ending at the first NUL, or filling the whole field
  word,  // 16-bit unsigned number, little-endian
  byte,  // 8-bit unsigned number
};

enum class Access {
  read,
  publish_only,  // only quorix-publish reads it, to leave users out; the listings never do
  never_read,    // the programs must never copy it out of a record
};

struct Field {
  std::string_view name;  // as README.md names it in its layout tables
  std::size_t offset;
  std::size_t width;
  Kind kind;
  Access access = Access::read;
};

// Whether `fields`, listed in the order of their offsets, lie inside a record
// of `record_size` bytes without overlapping, each word two bytes wide.
constexpr bool lays_out(std::span<const Field> fields, std::size_t record_size) {
  std::size_t end = 0;
  for (const Field& field : fields) {
    if (field.offset < end || field.width == 0) return false;
    if (field.kind == Kind::word && field.width != 2) return false;
    if (field.kind == Kind::byte && field.width != 1) return false;
    end = field.offset + field.width;
  }
  return end <= record_size;
}

// Whether the programs may read `field` as `kind` from a record of
// `record_size` bytes; never a field marked never_read.
template <const Field& field, Kind kind, std::size_t record_size>
inline constexpr bool decodable = (field.kind == kind) && (field.access == Access::read) &&
                                  (field.offset + field.width <= record_size);

// Copies the text field whole, NUL and what follows it included: the value is
// cut at the NUL only when it is written.
template <const Field& field, std::size_t Size>
requires decodable<field, Kind::text, Size>
void read_text(std::span<const unsigned char, Size> record,
               std::span<unsigned char, field.width> text) {
  std::memcpy(text.data(), record.data() + field.offset, field.width);
}

// A field of flags that only quorix-publish reads: its value, little-endian.
template <const Field& field, std::size_t Size>
requires(field.access == Access::publish_only && field.kind != Kind::text &&
         field.offset + field.width <=
             Size) unsigned read_flags(std::span<const unsigned char, Size> record) {
  unsigned value = 0;
  for (std::size_t i = field.width; i-- > 0;) value = (value << 8) | record[field.offset + i];
  return value;
}

template <const Field& field, std::size_t Size>
requires decodable<field, Kind::word, Size>
void read_word(std::span<const unsigned char, Size> record, std::uint16_t& word) {
  word = static_cast<std::uint16_t>(record[field.offset] | (record[field.offset + 1] << 8));
}

}  // namespace layout
