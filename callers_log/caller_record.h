// File: caller_record.h
//
// One record of the Maximus callers log (callers.bbs): 128 bytes,
// little-endian, one per call. Only the fields the listing shows are decoded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "data_file.h"
#include "dos_stamp.h"

inline constexpr std::size_t caller_record_size = 128;

struct CallerRecord {
  std::array<unsigned char, 36> name{};      // offset 0
  std::array<unsigned char, 36> location{};  // offset 36
  report::PackedDate call_date = 0;          // offset 72
  report::PackedTime call_time = 0;          // offset 74
  std::uint16_t call_count = 0;              // offset 104
};

CallerRecord decode_caller_record(std::span<const unsigned char, caller_record_size> bytes);

// Reads the next whole record into `call`. False at the end of the log, on a
// trailing part-record or on a read error; `call` is then left as it was.
bool read_caller_record(report::DataFile& file, CallerRecord& call);
