// File: record_builder.h
//
// Builds raw records of the Maximus user file and callers log, byte by byte
// in little-endian order. The sample data generator and the tests share it,
// so every fixture is made the way the BBS lays out its files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sample {

inline constexpr std::size_t user_record_size = 460;
inline constexpr std::size_t caller_record_size = 128;

using UserBytes = std::array<unsigned char, user_record_size>;
using CallerBytes = std::array<unsigned char, caller_record_size>;

inline std::uint16_t pack_date(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

inline std::uint16_t pack_time(int hours, int minutes, int seconds) {
  return static_cast<std::uint16_t>((hours << 11) | (minutes << 5) | (seconds / 2));
}

template <std::size_t Size>
void put_u16_le(std::array<unsigned char, Size>& record, std::size_t offset, std::uint16_t value) {
  record.at(offset) = static_cast<unsigned char>(value & 0xFFu);
  record.at(offset + 1) = static_cast<unsigned char>(value >> 8);
}

// Stores `text` at `offset`, NUL-padded to `width`; text of exactly `width`
// bytes fills the field with no NUL at all.
template <std::size_t Size>
void put_text(std::array<unsigned char, Size>& record, std::size_t offset, std::size_t width,
              std::string_view text) {
  for (std::size_t i = 0; i < width; ++i) {
    record.at(offset + i) = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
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
};

// The bytes the listing does not read are filled with `filler`, so a fixture
// can show that they stay unread.
inline UserBytes encode_user(const User& user, unsigned char filler = 0) {
  UserBytes record{};
  record.fill(filler);
  put_text(record, 0, 36, user.name);
  put_text(record, 36, 36, user.location);
  put_text(record, 72, 21, user.alias);
  put_text(record, 112, 16, user.password);
  put_u16_le(record, 128, user.call_count);
  put_u16_le(record, 192, user.last_call_date);
  put_u16_le(record, 240, user.first_call_date);
  put_u16_le(record, 404, user.security_level);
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
  put_text(record, 0, 36, call.name);
  put_text(record, 36, 36, call.location);
  put_u16_le(record, 72, call.call_date);
  put_u16_le(record, 74, call.call_time);
  put_u16_le(record, 104, call.call_count);
  return record;
}

template <std::size_t Size>
void append_record(std::string& file, const std::array<unsigned char, Size>& record) {
  file.append(reinterpret_cast<const char*>(record.data()), record.size());
}

}  // namespace sample
