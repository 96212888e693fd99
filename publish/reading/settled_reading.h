// File: reading/settled_reading.h
//
// The listings published from settled versions of their data files. A
// version is settled when two readings of the file, the settle time apart,
// saw the same bytes (by a digest of every byte the page is made from and of
// the head its kind is told by) and the file kept its identity at its path,
// its size and its times from the first look to the last. Every data file of
// a run shares the one wait between its readings.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "code_pages/code_page.h"
#include "privacy/left_out_users.h"
#include "reading/listing.h"
#include "reading/reading_hook.h"
#include "record_filter.h"
#include "site/page_readings.h"
#include "site/site_frame.h"
#include "web_folder/web_folder.h"

namespace publish {

struct PublishRequest {
  const Listing* listing = nullptr;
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
  const SiteFacts* site = nullptr;  // the site's page made with them; null: the classic page
};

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

}  // namespace publish
