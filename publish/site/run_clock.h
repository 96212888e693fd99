// File: site/run_clock.h
//
// The run's one moment, which every page it makes is stamped with and the
// front page counts the recent calls against, with how far this machine's
// zone is ahead of UTC then, which the site's pages state beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform.h"

namespace publish {

struct RunMoment {
  report::platform::LocalTime local;
  int utc_offset_minutes = 0;
};

// A moment as --now gives it: a local time, and its UTC offset when given.
struct GivenMoment {
  report::platform::LocalTime local;
  std::optional<int> utc_offset_minutes;
};

// "YYYY-MM-DD HH:MM:SS" (local time), its fields in their ranges, optionally
// followed by its UTC offset, "+HH:MM" or "-HH:MM" (a space before it
// allowed); nothing for any other text.
std::optional<GivenMoment> parsed_moment(std::string_view text);

// The moment given (--now; without an offset, the machine's at that local
// time), or one reading of the local clock.
RunMoment run_moment(const std::optional<GivenMoment>& given);

// A UTC offset as the pages say it: "+01:00", "-05:00", "+05:45".
std::string said_as_utc_offset(int minutes);

}  // namespace publish
