// File: user_layout.h
//
// The Maximus user file (user.bbs): fixed-size records, no header between
// them, in one of two layouts. The bytes outside these fields are not
// interpreted. README.md shows operators the same table; a test holds the
// two together.
#pragma once

#include <cstddef>

#include "record_layout.h"

namespace layout::user {

// The DOS, OS/2 and Windows builds of the BBS pack the record into 460 bytes.
inline constexpr Layout packed{460, &Field::offset};
// The Unix port leaves it unpacked: its compiler pads it to 468 bytes on
// every host it is built for (x86-64, i386, armhf, arm64).
inline constexpr Layout unix_port{468, &Field::unix_offset};
inline constexpr const Layout* layouts[] = {&packed, &unix_port};

inline constexpr Field name{"name", 0, 36, Kind::text};
inline constexpr Field location{"location", 36, 36, Kind::text};
inline constexpr Field alias{"alias", 72, 21, Kind::text};
// Only the generator writes it: the listing shows a mask in its place.
inline constexpr Field password{"password", 112, 16, Kind::text, Access::never_read};
inline constexpr Field call_count{"number of calls", 128, 2, Kind::word};
// The user's own choice, from the BBS's settings menu: not to be shown in the
// user list.
inline constexpr Field flags{
    "flags (0x10: not in the user list)", 135, 1, Kind::byte, Access::publish_only, 136};
inline constexpr unsigned not_in_user_list = 0x10;
// The BBS writes the record's length divided by 20 here in every record (23
// in either layout), and will not start with a user file whose first record
// says otherwise. No listing shows it; it tells a user file, and its layout,
// from any other file (data_file_kind.h).
inline constexpr Field length_mark{"record length / 20", 161, 1, Kind::byte, Access::read, 163};
inline constexpr unsigned char length_mark_value = packed.record_size / 20;
static_assert(unix_port.record_size / 20 == length_mark_value);
// A deleted user's record stays until the user file is packed.
inline constexpr Field deletion_flags{"flags (0x01: deleted)", 164, 2, Kind::word,
                                      Access::publish_only,    166};
inline constexpr unsigned deleted = 0x01;
// The BBS sets only the low eight bits; its port built on a big-endian host
// stores the word the other way round, so 0x01 in either byte is a deleted
// user.
inline constexpr unsigned deleted_in_either_order = deleted | (deleted << 8);
inline constexpr Field last_call_date{"date of last call", 192, 2, Kind::word, Access::read, 194};
inline constexpr Field first_call_date{"date of first call", 240, 2, Kind::word, Access::read, 248};
inline constexpr Field security_level{"security level", 404, 2, Kind::word, Access::read, 412};

inline constexpr Field fields[] = {name,           location,        alias,         password,
                                   call_count,     flags,           length_mark,   deletion_flags,
                                   last_call_date, first_call_date, security_level};
static_assert(lays_out(fields, packed) && lays_out(fields, unix_port));

}  // namespace layout::user
