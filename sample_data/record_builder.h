// File: record_builder.h
//
// Builds raw records of the Maximus user file and callers log, byte by byte
// in little-endian order, by the layouts the programs decode with
// (user_layout.h, caller_layout.h). The sample data generator and the tests
// share it, so every fixture is made the way the BBS lays out its files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "caller_layout.h"
#include "user_layout.h"

namespace sample {

using UserBytes = std::array<unsigned char, layout::user::record_size>;
using CallerBytes = std::array<unsigned char, layout::caller::record_size>;

inline std::uint16_t pack_date(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

inline std::uint16_t pack_time(int hours, int minutes, int seconds) {
  return static_cast<std::uint16_t>((hours << 11) | (minutes << 5) | (seconds / 2));
}

template <const layout::Field& field, std::size_t Size>
void put_word(std::array<unsigned char, Size>& record, std::uint16_t value) {
  static_assert(field.kind == layout::Kind::word && field.offset + field.width <= Size);
  record[field.offset] = static_cast<unsigned char>(value & 0xFFu);
  record[field.offset + 1] = static_cast<unsigned char>(value >> 8);
}

// Stores `text` NUL-padded to the field's width; text of exactly the width
// fills the field with no NUL at all.
template <const layout::Field& field, std::size_t Size>
void put_text(std::array<unsigned char, Size>& record, std::string_view text) {
  static_assert(field.kind == layout::Kind::text && field.offset + field.width <= Size);
  for (std::size_t i = 0; i < field.width; ++i) {
    record[field.offset + i] = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  }
}

struct User {
  std::string name;
  std::string location;
  std::string alias;
  std::string password;
  std::uint16_t call_count = 0;
  std::uint16_t last_call_date = 0;
  std::uint16_t first_call_date = 0;
  std::uint16_t security_level = 0;
  unsigned char flags = 0;           // layout::user::not_in_user_list
  std::uint16_t deletion_flags = 0;  // layout::user::deleted
};

// The bytes the listing does not read are filled with `filler`, so a fixture
// can show that they stay unread; the length mark is the BBS's, as in every
// user file.
inline UserBytes encode_user(const User& user, unsigned char filler = 0) {
  UserBytes record{};
  record.fill(filler);
  namespace field = layout::user;
  put_text<field::name>(record, user.name);
  put_text<field::location>(record, user.location);
  put_text<field::alias>(record, user.alias);
  put_text<field::password>(record, user.password);
  put_word<field::call_count>(record, user.call_count);
  record[field::length_mark.offset] = field::length_mark_value;
  record[field::flags.offset] = user.flags;
  record[field::deletion_flags.offset] = static_cast<unsigned char>(user.deletion_flags & 0xFFu);
  record[field::deletion_flags.offset + 1] = static_cast<unsigned char>(user.deletion_flags >> 8);
  put_word<field::last_call_date>(record, user.last_call_date);
  put_word<field::first_call_date>(record, user.first_call_date);
  put_word<field::security_level>(record, user.security_level);
  return record;
}

struct Call {
  std::string name;
  std::string location;
  std::uint16_t call_date = 0;
  std::uint16_t call_time = 0;
  std::uint16_t call_count = 0;
};

inline CallerBytes encode_call(const Call& call, unsigned char filler = 0) {
  CallerBytes record{};
  record.fill(filler);
  namespace field = layout::caller;
  put_text<field::name>(record, call.name);
  put_text<field::location>(record, call.location);
  put_word<field::call_date>(record, call.call_date);
  put_word<field::call_time>(record, call.call_time);
  put_word<field::call_count>(record, call.call_count);
  return record;
}

template <std::size_t Size>
void append_record(std::string& file, const std::array<unsigned char, Size>& record) {
  file.append(reinterpret_cast<const char*>(record.data()), record.size());
}

}  // namespace sample
