// File: node_layout.h
//
// The files the BBS keeps for each of its nodes in its system folder (the
// folder of its max.prm), named by the node's task number as two
// hexadecimal digits, xx:
//   ACTIVExx.BBS  empty; there while the node has a caller on line (a node
//                 killed on line leaves it until it starts again)
//   LASTUSxx.BBS  one whole user record of the board's layout, the node's
//                 current or last caller, password included (LASTUSER.BBS
//                 for task 0); only its name and alias are ever read
//   BBSTATxx.BBS  the node's statistics, written as a caller logs off
// The names are lower case as the Unix port writes them, of any case on
// DOS, OS/2 and Windows. The statistics come in two layouts, told by the
// file's size: the BBS's time_t is 8 bytes on x86-64, arm64 and s390x (71
// bytes), 4 on i386 and armhf (67).
#pragma once

#include <cstddef>
#include <string_view>

#include "record_layout.h"

namespace layout::node {

inline constexpr std::string_view on_line_stem = "active";
inline constexpr std::string_view last_user_stem = "lastus";
inline constexpr std::string_view statistics_stem = "bbstat";
inline constexpr std::string_view last_user_of_task_0 = "lastuser.bbs";
inline constexpr std::string_view extension = ".bbs";
inline constexpr unsigned tasks = 256;

// The statistics of a BBS whose time_t is `time_bytes` wide.
template <std::size_t time_bytes>
struct Statistics {
  static constexpr Field version{"version", 0, 1, Kind::byte};
  static constexpr Field calls{"calls to the node", 1, 4, Kind::dword};
  static constexpr Field quote_position{"quote position", 5, 4, Kind::dword, Access::never_read};
  static constexpr Field messages_written{"messages written", 9, 4, Kind::dword};
  static constexpr Field began{"when the statistics began", 13, time_bytes, Kind::seconds};
  static constexpr Field downloaded{"kilobytes downloaded", 13 + time_bytes, 4, Kind::dword};
  static constexpr Field uploaded{"kilobytes uploaded", 17 + time_bytes, 4, Kind::dword};
  static constexpr Field calls_that_day{"calls on the day of the last call", 21 + time_bytes, 2,
                                        Kind::word};
  static constexpr Field day{"date of the last call", 23 + time_bytes, 2, Kind::word};
  static constexpr Field day_time{"time word of that date (0)", 25 + time_bytes, 2, Kind::word,
                                  Access::never_read};
  // Any caller's name, a hidden user's too: never read. The callers log
  // names the last caller, by the names rule.
  static constexpr Field last_caller{"last caller", 27 + time_bytes, 36, Kind::text,
                                     Access::never_read};

  static constexpr Field fields[] = {version, calls,      quote_position, messages_written,
                                     began,   downloaded, uploaded,       calls_that_day,
                                     day,     day_time,   last_caller};
  static constexpr Layout records{63 + time_bytes, &Field::offset};
  static_assert(lays_out(fields, records) &&
                records.offset_of(last_caller) + last_caller.width == records.record_size);
  // The bytes read: all before the last caller's name.
  static constexpr std::size_t bytes_read = last_caller.offset;
};

using WideTime = Statistics<8>;
using NarrowTime = Statistics<4>;
static_assert(WideTime::records.record_size == 71 && NarrowTime::records.record_size == 67);
inline constexpr unsigned statistics_version = 1;

}  // namespace layout::node
