// File: caller_layout.h
//
// The Maximus callers log (callers.bbs): fixed-size records, one per call,
// laid out the same by every build of the BBS. The bytes outside these
// fields are not interpreted. README.md shows operators the same table; a
// test holds the two together.
#pragma once

#include <cstddef>

#include "record_layout.h"

namespace layout::caller {

inline constexpr Layout records{128, &Field::offset};
inline constexpr std::size_t record_size = records.record_size;

inline constexpr Field name{"caller's name", 0, 36, Kind::text};
inline constexpr Field location{"location", 36, 36, Kind::text};
inline constexpr Field call_date{"date of the call", 72, 2, Kind::word};
inline constexpr Field call_time{"time of the call", 74, 2, Kind::word};
inline constexpr Field call_count{"caller's number of calls", 104, 2, Kind::word};

inline constexpr Field fields[] = {name, location, call_date, call_time, call_count};
static_assert(lays_out(fields, records));

}  // namespace layout::caller
