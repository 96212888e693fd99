// File: user_record.h
//
// One record of the Maximus user file (user.bbs): 460 bytes, little-endian,
// no header between records. Only the fields the listing shows are decoded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "data_file.h"
#include "dos_stamp.h"

inline constexpr std::size_t user_record_size = 460;

// The stored password (bytes 112 to 127) is deliberately not decoded: the
// listing never shows it, so it is never copied out of the record.
struct UserRecord {
  std::array<unsigned char, 36> name{};      // offset 0
  std::array<unsigned char, 36> location{};  // offset 36
  std::array<unsigned char, 21> alias{};     // offset 72
  std::uint16_t call_count = 0;              // offset 128
  report::PackedDate last_call_date = 0;     // offset 192
  report::PackedDate first_call_date = 0;    // offset 240
  std::uint16_t security_level = 0;          // offset 404
};

UserRecord decode_user_record(std::span<const unsigned char, user_record_size> bytes);

// Reads the next whole record into `user`. False at the end of the file, on a
// trailing part-record or on a read error; `user` is then left as it was.
bool read_user_record(report::DataFile& file, UserRecord& user);
