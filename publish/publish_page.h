// File: publish_page.h
//
// Publishing one page into the web folder: made under a new, unguessable
// name beside the page, then renamed over it whole, so a visitor sees
// either the old page or the new one.
#pragma once

#include <optional>
#include <string>

#include "code_page.h"
#include "data_file.h"
#include "left_out_users.h"
#include "listing_page.h"
#include "page_writer.h"
#include "web_folder.h"

namespace publish {

// What a data file must be to make a page from.
enum class DataKind {
  user_file,    // whole user records of the layout its first record's length mark names
  callers_log,  // whole calls, and no user file of either layout
};

// One of the two pages, and how it is made.
struct PageKind {
  const char* page_name;  // "user.htm"
  report::ListingWriter write_page;
  DataKind data_kind;
};

struct PublishRequest {
  const PageKind* kind = nullptr;
  Path data_file_path;
  Path other_data_file_path;            // the run's other data file, to tell a mix-up of the two
  const CodePage* code_page = nullptr;  // convert the page to UTF-8 from it; null: bytes as stored
  unsigned long long last_records = 0;  // only the last this many records shown; 0: all
  report::RecordFilter* filter = nullptr;  // the records shown; by default every one
  UserNames* learning = nullptr;           // the user file's names, learnt as it is read
};

// How a page that was not published is said: "user.htm kept" when there is
// yesterday's page, "user.htm not published" when there is none.
std::string kept_or_not(const WebFolder& folder, const std::string& page_name);

// Publishes one page. Nothing is said when it was published; otherwise
// returns the reason, naming the file, ending with the page being kept. A
// data file that changed while it was read is read again, a few times.
std::optional<std::string> publish_page(const WebFolder& folder, const PublishRequest& request);

}  // namespace publish
