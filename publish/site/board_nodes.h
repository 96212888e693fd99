// File: site/board_nodes.h
//
// What the front page shows of the BBS's nodes, from the files the BBS
// keeps for them: who is on line at each node and since when, and the
// board's totals, summed over the nodes' statistics.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <vector>

#include "packed_stamp.h"
#include "page_writer.h"
#include "platform.h"
#include "record_text.h"
#include "site/run_clock.h"
#include "user_layout.h"

namespace publish {

// How long a caller may have been on line before the front page no longer
// takes the node's word for it, and the longest the command line takes.
inline constexpr std::chrono::minutes default_unconfirmed_after = std::chrono::hours(3);
inline constexpr std::chrono::minutes longest_unconfirmed_after = std::chrono::hours(24 * 7);

// A node with a caller on line.
struct NodeOnLine {
  unsigned task = 0;    // 0 to 255
  long long since = 0;  // when the caller came on line, seconds since 1970 (UTC)
  // Shown by name and alias, as the User Listing shows the user; else as
  // "a caller", and the two are empty.
  bool named = false;
  report::RecordText<layout::user::name.width> name;
  report::RecordText<layout::user::alias.width> alias;
};

// A node's statistics, as the BBS counted them.
struct NodeStatistics {
  unsigned long long calls = 0;
  unsigned long long messages_written = 0;
  unsigned long long downloaded_kilobytes = 0;
  unsigned long long uploaded_kilobytes = 0;
  unsigned long long calls_that_day = 0;
  report::PackedDate day = 0;  // of the last call; 0 before the node's second call
  long long began = 0;         // seconds since 1970 (UTC)
};

struct BoardNodes {
  std::vector<NodeOnLine> on_line;         // by task number
  std::vector<NodeStatistics> statistics;  // every node's whose file was read
  // A caller on line for longer is shown as not confirmed: a node killed
  // while on line leaves its ACTIVExx.BBS behind.
  std::chrono::minutes unconfirmed_after{0};
};

// The board's totals.
struct BoardTotals {
  unsigned long long calls = 0;
  unsigned long long calls_today = 0;  // on the nodes whose last call was on `today`
  unsigned long long messages_written = 0;
  unsigned long long uploaded_kilobytes = 0;
  unsigned long long downloaded_kilobytes = 0;
  std::optional<long long> since;  // the earliest node's start; nothing when none can be shown
};
BoardTotals board_totals(std::span<const NodeStatistics> nodes,
                         const report::platform::LocalTime& today);

// The run's moment as seconds since 1970 (UTC).
long long seconds_since_1970_of(const RunMoment& moment);

// Writes the nodes with a caller on line ("Nobody is on line." when none).
void write_nodes_on_line(report::PageWriter& page, const BoardNodes& nodes, const RunMoment& now);

// Writes the board's totals, when any node's statistics were read.
void write_board_totals(report::PageWriter& page, const BoardNodes& nodes, const RunMoment& now);

}  // namespace publish
