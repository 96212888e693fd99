// File: run_clock.h
//
// The run's one moment, which every page it makes is stamped with and the
// front page counts the recent calls against.
#pragma once

#include <optional>
#include <string_view>

#include "platform.h"

namespace publish {

// "YYYY-MM-DD HH:MM:SS" (local time), the form of --now, its fields in their
// ranges; nothing for any other text.
std::optional<report::platform::LocalTime> parsed_moment(std::string_view text);

// The moment given (--now), or one reading of the local clock.
report::platform::LocalTime run_moment(const std::optional<report::platform::LocalTime>& given);

}  // namespace publish
