// File: run_clock.h
//
// The run's one reading of the clock, which the front page is stamped with
// and counts the recent calls against.
#pragma once

#include "platform.h"

namespace publish {

// The local clock, or the moment the environment variable QUORIX_NOW sets
// as "YYYY-MM-DD HH:MM:SS" (local time), so that tests of every build, the
// cross-built ones under an emulator included, see a page of a known day.
// A value of another form is not used.
report::platform::LocalTime run_clock();

}  // namespace publish
