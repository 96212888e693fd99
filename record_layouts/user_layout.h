// File: user_layout.h
//
// The Maximus user file (user.bbs): fixed-size records, no header between
// them. The bytes outside these fields are not interpreted. README.md shows
// operators the same table; a test holds the two together.
#pragma once

#include <cstddef>
#include <span>

#include "record_layout.h"

namespace layout::user {

inline constexpr std::size_t record_size = 460;

inline constexpr Field name{"name", 0, 36, Kind::text};
inline constexpr Field location{"location", 36, 36, Kind::text};
inline constexpr Field alias{"alias", 72, 21, Kind::text};
// Only the generator writes it: the listing shows a mask in its place.
inline constexpr Field password{"password", 112, 16, Kind::text, Access::never_read};
inline constexpr Field call_count{"number of calls", 128, 2, Kind::word};
// The user's own choice, from the BBS's settings menu: not to be shown in the
// user list.
inline constexpr Field flags{"flags (0x10: not in the user list)", 135, 1, Kind::byte,
                             Access::publish_only};
inline constexpr unsigned not_in_user_list = 0x10;
// The BBS writes the record's length divided by 20 here in every record, and
// will not start with a user file whose first record says otherwise. No
// listing shows it; it tells a user file from any other file.
inline constexpr Field length_mark{"record length / 20", 161, 1, Kind::byte};
inline constexpr unsigned char length_mark_value = record_size / 20;
// A deleted user's record stays until the user file is packed.
inline constexpr Field deletion_flags{"flags (0x01: deleted)", 164, 2, Kind::word,
                                      Access::publish_only};
inline constexpr unsigned deleted = 0x01;
inline constexpr Field last_call_date{"date of last call", 192, 2, Kind::word};
inline constexpr Field first_call_date{"date of first call", 240, 2, Kind::word};
inline constexpr Field security_level{"security level", 404, 2, Kind::word};

inline constexpr Field fields[] = {name,           location,        alias,         password,
                                   call_count,     flags,           length_mark,   deletion_flags,
                                   last_call_date, first_call_date, security_level};
static_assert(lays_out(fields, record_size));

// Whether a file whose first bytes are `start` (a whole record's worth when
// it holds one) is a user file as the BBS tells one: it holds a whole record,
// and the first record carries the length mark. A callers log never does,
// for its byte there lies in the name of its second call, which is text or
// the NULs after it.
inline bool starts_as_user_file(std::span<const unsigned char> start) {
  return start.size() >= record_size && start[length_mark.offset] == length_mark_value;
}

}  // namespace layout::user
