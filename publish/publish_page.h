// File: publish_page.h
//
// Publishing pages into the web folder: each made under a new, unguessable
// name beside the page, from one settled version of its data file, then
// renamed over the page whole, so a visitor sees either the old page or the
// new one.
//
// A version is settled when two readings of the file, the settle time
// apart, saw the same bytes (by a digest of every byte the page is made from
// and of the head its kind is told by) and the file kept its identity at its
// path, its size and its times from the first look to the last. Every data
// file of a run shares the one wait between its readings.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "code_page.h"
#include "left_out_users.h"
#include "page_readings.h"
#include "pages.h"
#include "record_filter.h"
#include "waits.h"
#include "web_folder.h"

namespace publish {

struct PublishRequest {
  const Page* page = nullptr;
  Path data_file_path;
  Path other_data_file_path;            // the run's other data file, to tell a mix-up of the two
  const CodePage* code_page = nullptr;  // convert the page to UTF-8 from it; null: bytes as stored
  unsigned long long last_records = 0;  // only the last this many records shown; 0: all
  report::RecordFilter* filter = nullptr;  // the records shown; by default every one
  UserNames* learning = nullptr;           // the listed users' names, learnt as it is read
  // Shows only what the names `learning` learns allow: made again whenever
  // that page's file is read again, and never published without it.
  bool needs_the_names = false;
  ReadingNotes* notes = nullptr;    // notes every record it would show, whatever --calls shows
  report::platform::LocalTime now;  // the moment the page carries
};

// The steps of a data file's readings at which a test can make a writer act.
enum class ReadingStep {
  after_first_look,  // its state taken, nothing read yet
  mid_reading,       // the first reading has seen its first record
  between_readings,  // the first reading is over; the wait has not begun
  before_last_look,  // read again, its state and path not yet looked at again
};
using ReadingHook = std::function<void(ReadingStep step, const Path& data_file)>;

// How a page that was not published is said: "user.htm kept" when there is
// yesterday's page, "user.htm not published" when there is none.
std::string kept_or_not(const WebFolder& folder, const std::string& page_name);

// A wait, as a message says it: "10 minutes", "2 seconds".
std::string said_as_wait(std::chrono::milliseconds wait);

// Whether the file `name` in the folder is a page of ours: it carries our
// generator line near its start.
bool is_our_page(const WebFolder& folder, const std::string& name);

// Publishes the pages made from data files, in their order, each from a
// settled version of its file. A file that changed between or during its
// readings is read again, within settle_times_waited settle times (and
// fewest_rounds rounds of readings). For each request: nothing when its
// page was published, else the reason, naming the file, ending with the
// page being kept.
std::vector<std::optional<std::string>> publish_listings(const WebFolder& folder,
                                                         std::span<const PublishRequest> requests,
                                                         std::chrono::milliseconds settle_time,
                                                         const ReadingHook& hook = {});

// Publishes a page made from the other pages' readings, when each of them
// was published from its own (`readings_whole`). The operator's own page,
// where the page leaves it alone, stays, and nothing is said: as if the page
// had not been asked for. Nothing when published or left alone, else why not.
std::optional<std::string> publish_from_readings(const WebFolder& folder, const Page& page,
                                                 const PageReadings& readings, bool readings_whole);

}  // namespace publish
