// File: page_readings.h
//
// What the pages made from data files note as they read them, for a page
// made from their readings (the front page): how many users the User
// Listing shows, and the calls of the log it counts by day and by hour,
// against the run's clock, with the last few.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "call_calendar.h"
#include "caller_layout.h"
#include "code_page.h"
#include "platform.h"
#include "record_layout.h"

namespace publish {

// Notes a page's reading, record by record: each record the page would
// show, whatever part of them it shows.
class ReadingNotes {
 public:
  // Forgets what an earlier reading of the file noted.
  virtual void start_over() = 0;
  virtual void note(std::span<const unsigned char> record) = 0;
  virtual ~ReadingNotes() = default;

 protected:
  ReadingNotes() = default;
  ReadingNotes(const ReadingNotes&) = default;
  ReadingNotes& operator=(const ReadingNotes&) = default;
  ReadingNotes(ReadingNotes&&) = default;
  ReadingNotes& operator=(ReadingNotes&&) = default;
};

// The users the User Listing shows, counted.
class ListedUserCount final : public ReadingNotes {
 public:
  void start_over() override { users = 0; }
  void note(std::span<const unsigned char> /*user*/) override { ++users; }
  unsigned long long users = 0;
};

// How many of the last calls the front page names.
inline constexpr std::size_t last_calls_kept = 10;

// The calls of the log, counted.
class CallTally final : public ReadingNotes {
 public:
  // Counts the calls in the 24 hours and the 7 days before `now`.
  explicit CallTally(const report::platform::LocalTime& now);
  void start_over() override;
  void note(std::span<const unsigned char> call) override;

  unsigned long long calls = 0;
  unsigned long long in_last_day = 0;
  unsigned long long in_last_week = 0;
  // Calls by their packed date word, every one of the 65536; a date that
  // names no day counts here but on no chart.
  std::vector<unsigned long long> by_date;
  std::array<unsigned long long, 24> by_hour{};
  // The last calls' records, the newest at (calls - 1) % last_calls_kept.
  std::array<std::array<unsigned char, layout::caller::record_size>, last_calls_kept> last{};

 private:
  // A call counts in a window when its key is above its start and no later
  // than the run (none counts when the run lies outside the packed dates).
  CallKey now_ = 0;
  CallKey day_before_ = 0;
  CallKey week_before_ = 0;
};

// What a page made from the other pages' readings is made of: the readings,
// and the run's own facts.
struct PageReadings {
  std::string board;  // the board's name, UTF-8
  report::platform::LocalTime now;
  const CodePage* code_page = nullptr;  // of the names in the records
  ListedUserCount listed_users;
  CallTally calls;
};

}  // namespace publish
