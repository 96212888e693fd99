// File: user_layout.h
//
// The Maximus user file (user.bbs): fixed-size records, no header between
// them. The bytes outside these fields are not interpreted. README.md shows
// operators the same table; a test holds the two together.
#pragma once

#include <cstddef>

#include "record_layout.h"

namespace layout::user {

inline constexpr std::size_t record_size = 460;

inline constexpr Field name{"name", 0, 36, Kind::text};
inline constexpr Field location{"location", 36, 36, Kind::text};
inline constexpr Field alias{"alias", 72, 21, Kind::text};
// Only the generator writes it: the listing shows a mask in its place.
inline constexpr Field password{"password", 112, 16, Kind::text, Access::never_read};
inline constexpr Field call_count{"number of calls", 128, 2, Kind::word};
inline constexpr Field last_call_date{"date of last call", 192, 2, Kind::word};
inline constexpr Field first_call_date{"date of first call", 240, 2, Kind::word};
inline constexpr Field security_level{"security level", 404, 2, Kind::word};

inline constexpr Field fields[] = {name,       location,       alias,           password,
                                   call_count, last_call_date, first_call_date, security_level};
static_assert(lays_out(fields, record_size));

}  // namespace layout::user
