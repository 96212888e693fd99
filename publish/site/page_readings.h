// File: page_readings.h
//
// What the pages made from data files note as they read them, for a page
// made from their readings (the front page): how many users the User
// Listing shows, and the calls of the log it counts by day and by hour,
// against the run's clock, with the last few.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "caller_layout.h"
#include "code_pages/code_page.h"
#include "data_file.h"
#include "packed_stamp.h"
#include "platform.h"
#include "record_filter.h"
#include "record_layout.h"
#include "site/board_nodes.h"
#include "site/call_calendar.h"
#include "site/site_frame.h"

namespace publish {

// Notes a page's reading, record by record: each record the page would
// show, whatever part of them it shows.
class ReadingNotes {
 public:
  // Forgets what an earlier reading of the file noted.
  virtual void start_over() = 0;
  // A filter that shows what `shown` shows (every record when it is null),
  // noting each record it shows: one call a record, the noting inline.
  virtual report::RecordFilter& noting(report::RecordFilter* shown) = 0;
  // Notes the records left in `data` that `shown` shows, to the file's end,
  // in a loop of its own.
  virtual void note_every_record(report::DataFile& data, std::size_t record_size,
                                 report::RecordFilter* shown) = 0;
  // How many of the last records shown it keeps whole; they are read back
  // from the file's end once the page is written, and handed to note_last
  // in the file's order.
  virtual std::size_t last_records_kept() const { return 0; }
  virtual void note_last(std::span<const unsigned char> /*record*/) {}
  virtual ~ReadingNotes() = default;

 protected:
  ReadingNotes() = default;
  ReadingNotes(const ReadingNotes&) = default;
  ReadingNotes& operator=(const ReadingNotes&) = default;
  ReadingNotes(ReadingNotes&&) = default;
  ReadingNotes& operator=(ReadingNotes&&) = default;
};

// The filter of a kind of notes, `Notes`: shows the records another filter
// shows and passes each to Notes::note, called inline.
//
// GCC would guess that the other filter is one of this very kind, and check
// so, many deep, before every record: it is told not to guess.
#if defined(__GNUC__) && !defined(__clang__)
#define QUORIX_NO_GUESSED_TARGETS [[gnu::optimize("no-devirtualize-speculatively")]]
#else
#define QUORIX_NO_GUESSED_TARGETS
#endif
template <class Notes>
class NotingFilter : public report::RecordFilter {
 public:
  QUORIX_NO_GUESSED_TARGETS bool shows(std::span<const unsigned char> record) final {
    if (shown_ != nullptr && !shown_->shows(record)) return false;
    static_cast<Notes&>(*this).note(record);
    return true;
  }

 protected:
  report::RecordFilter& showing(report::RecordFilter* shown) {
    shown_ = shown;
    return *this;
  }
  void note_each(report::DataFile& data, std::size_t record_size, report::RecordFilter* shown) {
    for (auto record = data.next_record(record_size); !record.empty();
         record = data.next_record(record_size)) {
      if (shown == nullptr || shown->shows(record)) static_cast<Notes&>(*this).note(record);
    }
  }

 private:
  report::RecordFilter* shown_ = nullptr;
};

// The users the User Listing shows, counted.
class ListedUserCount final : public NotingFilter<ListedUserCount>, public ReadingNotes {
 public:
  void start_over() override { users = 0; }
  report::RecordFilter& noting(report::RecordFilter* shown) override { return showing(shown); }
  void note_every_record(report::DataFile& data, std::size_t record_size,
                         report::RecordFilter* shown) override {
    note_each(data, record_size, shown);
  }
  void note(std::span<const unsigned char> /*user*/) { ++users; }
  unsigned long long users = 0;
};

// How many of the last calls the front page names.
inline constexpr std::size_t last_calls_kept = 10;

// The calls of the log, counted. Every call of a log goes through note, so
// it does the least it can: a count by date and one by hour, and a closer
// look only at calls of the last week's dates.
class CallTally final : public NotingFilter<CallTally>, public ReadingNotes {
 public:
  // Counts the calls in the 24 hours and the 7 days before `now`.
  explicit CallTally(const report::platform::LocalTime& now);
  void start_over() override;
  report::RecordFilter& noting(report::RecordFilter* shown) override { return showing(shown); }
  void note_every_record(report::DataFile& data, std::size_t record_size,
                         report::RecordFilter* shown) override {
    note_each(data, record_size, shown);
  }
  // Inline, in the reading's loop.
  void note(std::span<const unsigned char> call) {
    namespace field = layout::caller;
    const auto bytes = call.first<field::record_size>();
    report::PackedDate date = 0;
    report::PackedTime time = 0;
    layout::read_word<field::call_date, field::records>(bytes, date);
    layout::read_word<field::call_time, field::records>(bytes, time);
    // As unsigned words, which take no widening at every step.
    const unsigned day = date;
    std::uint32_t* year = by_year_[day >> year_shift].get();
    if (year == nullptr) return note_in_a_new_year(date, time);
    ++year[day & days_of_a_year_field];
    ++by_hour_field_[unsigned{time} >> hour_shift];
    if (day >= recent_from_) note_recent(date, time);
  }
  std::size_t last_records_kept() const override { return last_calls_kept; }
  void note_last(std::span<const unsigned char> call) override;

  unsigned long long calls() const;
  // The calls on a packed date (one that names no day counts on no chart).
  // A date's count cannot overflow: 2^32 calls would be a log of 512 GiB.
  std::uint32_t calls_on(report::PackedDate date) const;
  // The greatest date word noted, 0 when none.
  report::PackedDate newest_date() const;
  // The calls in each hour of the day, 0 to 23.
  unsigned long long calls_in_hour(unsigned hour) const { return by_hour_field_[hour]; }

  unsigned long long in_last_day = 0;
  unsigned long long in_last_week = 0;
  // The last calls' records, oldest first.
  std::array<std::array<unsigned char, layout::caller::record_size>, last_calls_kept> last{};
  std::size_t last_count = 0;

 private:
  static constexpr unsigned year_shift = 9;  // a packed date: year, then month and day
  static constexpr unsigned days_of_a_year_field = (1U << year_shift) - 1;
  static constexpr unsigned hour_shift = 11;  // a packed time: hour, then minutes and seconds

  // Seldom met: out of the reading's loop, each the last thing a call's
  // noting does, so that the loop keeps nothing across it.
  [[gnu::cold, gnu::noinline]] void note_in_a_new_year(report::PackedDate date,
                                                       report::PackedTime time);
  [[gnu::cold, gnu::noinline]] void note_recent(report::PackedDate date, report::PackedTime time);

  // By the date's year field, each year's counts made at its first call.
  std::array<std::unique_ptr<std::uint32_t[]>, 128> by_year_;
  // By the time's hour field, 0 to 31 (past 23 no hour, but a call).
  std::array<unsigned long long, 32> by_hour_field_{};
  // Calls from this date on get a closer look (past every date: none).
  std::uint32_t recent_from_ = 1U << 16;
  // A call counts in a window when its key is above its start and no later
  // than the run.
  CallKey now_ = 0;
  CallKey day_before_ = 0;
  CallKey week_before_ = 0;
};

// What a page made from the other pages' readings is made of: the readings,
// and the run's own facts.
struct PageReadings {
  SiteFacts site;
  report::platform::LocalTime now;      // the run's moment, as site.now.local
  const CodePage* code_page = nullptr;  // of the names in the records
  bool all_users = false;               // every user and call counted, none left out
  ListedUserCount listed_users;
  CallTally calls;
  // Read from the BBS's system folder (--system-folder); nothing without it.
  std::optional<BoardNodes> nodes;
};

}  // namespace publish
