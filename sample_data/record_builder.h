// File: record_builder.h
//
// Builds raw records of the Maximus user file (in either of its layouts)
// and callers log, byte by byte in little-endian order, by the layouts the
// programs decode with (user_layout.h, caller_layout.h). The sample data
// generator and the tests share it, so every fixture is made the way the
// BBS lays out its files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "caller_layout.h"
#include "user_layout.h"

namespace sample {

template <const layout::Layout& records>
using RecordBytes = std::array<unsigned char, records.record_size>;
using UserBytes = RecordBytes<layout::user::packed>;
using UnixUserBytes = RecordBytes<layout::user::unix_port>;
using CallerBytes = RecordBytes<layout::caller::records>;

inline std::uint16_t pack_date(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

inline std::uint16_t pack_time(int hours, int minutes, int seconds) {
  return static_cast<std::uint16_t>((hours << 11) | (minutes << 5) | (seconds / 2));
}

// Stores a word or a byte where `records` puts `field`.
template <const layout::Field& field, const layout::Layout& records>
void put_number(RecordBytes<records>& record, unsigned value) {
  constexpr std::size_t offset = records.offset_of(field);
  static_assert(field.kind != layout::Kind::text && offset + field.width <= records.record_size);
  for (std::size_t i = 0; i < field.width; ++i) {
    record[offset + i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFFu);
  }
}

// Stores `text` NUL-padded to the field's width; text of exactly the width
// fills the field with no NUL at all.
template <const layout::Field& field, const layout::Layout& records>
void put_text(RecordBytes<records>& record, std::string_view text) {
  constexpr std::size_t offset = records.offset_of(field);
  static_assert(field.kind == layout::Kind::text && offset + field.width <= records.record_size);
  for (std::size_t i = 0; i < field.width; ++i) {
    record[offset + i] = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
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

// A user record in the layout `records` (the DOS, OS/2 and Windows one
// unless said). The bytes the listing does not read are filled with
// `filler`, so a fixture can show that they stay unread; the length mark is
// the BBS's, as in every user file.
template <const layout::Layout& records = layout::user::packed>
RecordBytes<records> encode_user(const User& user, unsigned char filler = 0) {
  RecordBytes<records> record{};
  record.fill(filler);
  namespace field = layout::user;
  put_text<field::name, records>(record, user.name);
  put_text<field::location, records>(record, user.location);
  put_text<field::alias, records>(record, user.alias);
  put_text<field::password, records>(record, user.password);
  put_number<field::call_count, records>(record, user.call_count);
  put_number<field::length_mark, records>(record, field::length_mark_value);
  put_number<field::flags, records>(record, user.flags);
  put_number<field::deletion_flags, records>(record, user.deletion_flags);
  put_number<field::last_call_date, records>(record, user.last_call_date);
  put_number<field::first_call_date, records>(record, user.first_call_date);
  put_number<field::security_level, records>(record, user.security_level);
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
  constexpr const layout::Layout& records = layout::caller::records;
  put_text<field::name, records>(record, call.name);
  put_text<field::location, records>(record, call.location);
  put_number<field::call_date, records>(record, call.call_date);
  put_number<field::call_time, records>(record, call.call_time);
  put_number<field::call_count, records>(record, call.call_count);
  return record;
}

template <std::size_t Size>
void append_record(std::string& file, const std::array<unsigned char, Size>& record) {
  file.append(reinterpret_cast<const char*>(record.data()), record.size());
}

// Appends `user` to `file` as a record of `records`, one of the user
// file's layouts: for tests that run over both.
inline void append_user(std::string& file, const layout::Layout& records, const User& user,
                        unsigned char filler = 0) {
  if (records.record_size == layout::user::unix_port.record_size) {
    append_record(file, encode_user<layout::user::unix_port>(user, filler));
  } else {
    append_record(file, encode_user<layout::user::packed>(user, filler));
  }
}

}  // namespace sample
