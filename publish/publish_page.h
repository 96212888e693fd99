// File: publish_page.h
//
// Publishing one page into the web folder: made under a new, unguessable
// name beside the page, from one settled version of its data file, then
// renamed over the page whole, so a visitor sees either the old page or the
// new one.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "code_page.h"
#include "left_out_users.h"
#include "page_readings.h"
#include "pages.h"
#include "record_filter.h"
#include "web_folder.h"

namespace publish {

// How long a data file must have been left alone before it is read, so that
// a write under way, and the moments between the pieces of a rewrite, are
// never read as a version of their own: far longer than any of them lasts
// (the BBS rewrites its user file in one pass, a copy takes milliseconds),
// short enough for the run the BBS starts the moment it has written its
// files. The tests shorten it (QUORIX_SETTLE_MS).
inline constexpr std::chrono::milliseconds default_settle_time = std::chrono::seconds(2);

// How long a run waits for a data file to settle, in settle times, before it
// leaves the page for the next run.
inline constexpr int settle_times_waited = 15;

struct PublishRequest {
  const Page* page = nullptr;
  Path data_file_path;
  Path other_data_file_path;            // the run's other data file, to tell a mix-up of the two
  const CodePage* code_page = nullptr;  // convert the page to UTF-8 from it; null: bytes as stored
  unsigned long long last_records = 0;  // only the last this many records shown; 0: all
  report::RecordFilter* filter = nullptr;  // the records shown; by default every one
  UserNames* learning = nullptr;           // the listed users' names, learnt as it is read
  ReadingNotes* notes = nullptr;  // notes every record it would show, whatever --calls shows
  // A page made from readings: what the pages before it noted, and whether
  // each of them was published from its reading.
  const PageReadings* readings = nullptr;
  bool readings_whole = false;
  std::chrono::milliseconds settle_time = default_settle_time;
};

// How a page that was not published is said: "user.htm kept" when there is
// yesterday's page, "user.htm not published" when there is none.
std::string kept_or_not(const WebFolder& folder, const std::string& page_name);

// A wait, as a message says it: "10 minutes", "2 seconds".
std::string said_as_wait(std::chrono::milliseconds wait);

// Publishes one page. Nothing is said when it was published; otherwise
// returns the reason, naming the file, ending with the page being kept. A
// data file changed less than the settle time ago is waited for, and one
// that changed while it was read is read again, within settle_times_waited
// settle times. A page made from readings is made only when they are
// whole. The operator's own page, where the page leaves it alone, stays,
// and nothing is said: as if the page had not been asked for.
// Whether the file `name` in the folder is a page of ours: it carries our
// generator line near its start.
bool is_our_page(const WebFolder& folder, const std::string& name);

std::optional<std::string> publish_page(const WebFolder& folder, const PublishRequest& request);

}  // namespace publish
