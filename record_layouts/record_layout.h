// File: record_layout.h
//
// A field of a fixed-size record: where it lies in each layout of the
// record, how wide it is, what it holds, and reading it from a record's
// bytes. Each record's table of fields is in its own header
// (user_layout.h, caller_layout.h); the programs decode by it and the
// sample generator encodes by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace layout {

enum class Kind {
  text,     // single-byte text ending at the first NUL, or filling the whole field
  word,     // 16-bit unsigned number, little-endian
  byte,     // 8-bit unsigned number
  dword,    // 32-bit unsigned number, little-endian
  seconds,  // a C time_t of the BBS's build, 4 or 8 bytes, signed, little-endian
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
  // Where the BBS's Unix port puts the field. Its compiler lays the user
  // record out unpacked, padding it, so the fields from byte 131 on lie
  // further on; every other field, and every field of the callers log,
  // lies at `offset` in every build.
  std::size_t unix_offset = offset;
};

// The records one build of the BBS writes: their size, and which of each
// field's offsets they use.
struct Layout {
  std::size_t record_size;
  std::size_t Field::*offset;

  constexpr std::size_t offset_of(const Field& field) const { return field.*offset; }
};

// Whether a file of `size` bytes holds whole records of `records`, with no
// part-record after them.
constexpr bool holds_whole_records(unsigned long long size, const Layout& records) {
  return size % records.record_size == 0;
}

// Whether `fields`, listed in the order of their offsets, lie inside a
// record of `records` without overlapping, each word two bytes wide.
constexpr bool lays_out(std::span<const Field> fields, const Layout& records) {
  std::size_t end = 0;
  for (const Field& field : fields) {
    const std::size_t offset = records.offset_of(field);
    if (offset < end || field.width == 0) return false;
    if (field.kind == Kind::word && field.width != 2) return false;
    if (field.kind == Kind::byte && field.width != 1) return false;
    if (field.kind == Kind::dword && field.width != 4) return false;
    if (field.kind == Kind::seconds && field.width != 4 && field.width != 8) return false;
    end = offset + field.width;
  }
  return end <= records.record_size;
}

// Whether the programs may read `field` as `kind` from a record of
// `records`; never a field marked never_read.
template <const Field& field, Kind kind, const Layout& records>
inline constexpr bool decodable = (field.kind == kind) && (field.access == Access::read) &&
                                  (records.offset_of(field) + field.width <= records.record_size);

// Copies the text field whole, NUL and what follows it included: the value is
// cut at the NUL only when it is written.
template <const Field& field, const Layout& records>
requires decodable<field, Kind::text, records>
void read_text(std::span<const unsigned char, records.record_size> record,
               std::span<unsigned char, field.width> text) {
  constexpr std::size_t offset = records.offset_of(field);
  std::memcpy(text.data(), record.data() + offset, field.width);
}

// A field of flags that only quorix-publish reads: its value, little-endian.
template <const Field& field, const Layout& records>
requires(
    field.access == Access::publish_only && field.kind != Kind::text &&
    records.offset_of(field) + field.width <=
        records.record_size) unsigned read_flags(std::span<const unsigned char, records.record_size>
                                                     record) {
  constexpr std::size_t offset = records.offset_of(field);
  unsigned value = 0;
  for (std::size_t i = field.width; i-- > 0;) value = (value << 8) | record[offset + i];
  return value;
}

template <const Field& field, const Layout& records>
requires decodable<field, Kind::word, records>
void read_word(std::span<const unsigned char, records.record_size> record, std::uint16_t& word) {
  constexpr std::size_t offset = records.offset_of(field);
  word = static_cast<std::uint16_t>(record[offset] | (record[offset + 1] << 8));
}

template <const Field& field, const Layout& records>
requires decodable<field, Kind::dword, records> std::uint32_t read_dword(
    std::span<const unsigned char, records.record_size> record) {
  constexpr std::size_t offset = records.offset_of(field);
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | record[offset + i];
  return value;
}

// A time_t as the BBS wrote it: seconds since 1970 (UTC), two's complement
// in its field's width.
template <const Field& field, const Layout& records>
requires decodable<field, Kind::seconds, records>
long long read_seconds(std::span<const unsigned char, records.record_size> record) {
  constexpr std::size_t offset = records.offset_of(field);
  std::uint64_t value = 0;
  for (std::size_t i = field.width; i-- > 0;) value = (value << 8) | record[offset + i];
  if constexpr (field.width < 8) {
    constexpr std::uint64_t sign = std::uint64_t{1} << (8 * field.width - 1);
    value = (value ^ sign) - sign;  // the sign carried into the upper bytes
  }
  return static_cast<long long>(value);
}

}  // namespace layout
