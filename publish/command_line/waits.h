// File: waits.h
//
// The waits of a run of quorix-publish: their defaults, and the longest the
// command line takes.
#pragma once

#include <chrono>

#include "page_file.h"

namespace publish {

// How long after its first reading a data file is read again, to be
// published only when the two readings found the same bytes: far longer
// than a write under way, or the moment between the pieces of a rewrite,
// lasts (the BBS writes each record whole and rewrites its user file in one
// pass; a copy takes milliseconds), short enough for the run the BBS starts
// the moment it has written its files. Every data file of a run shares the
// one wait.
inline constexpr std::chrono::milliseconds default_settle_time = std::chrono::seconds(2);
inline constexpr std::chrono::milliseconds longest_settle_time = std::chrono::minutes(1);

// How long a run goes on reading data files that keep changing, in settle
// times, before it leaves their pages for the next run; and the fewest
// rounds of readings it makes, however short the settle time.
inline constexpr int settle_times_waited = 15;
inline constexpr int fewest_rounds = 5;

// How long a run waits for another run to leave the web folder.
inline constexpr std::chrono::milliseconds default_lock_wait = report::default_lock_patience;
inline constexpr std::chrono::milliseconds longest_lock_wait = std::chrono::hours(24);

}  // namespace publish
