// File: pages.h
//
// The pages quorix-publish makes, one entry each: the page's name, the data
// file that makes it and what that file must be, and the page's part in
// leaving out users. A further page is one more entry.
#pragma once

#include <algorithm>
#include <iterator>

#include "callers_log.h"
#include "data_rules.h"
#include "listing_page.h"
#include "options.h"
#include "user_listing.h"

namespace publish {

// A page's part in leaving out users (with --all-users, none).
enum class ListedUsers {
  learnt_here,  // shows only the listed users, and learns their names for the pages after it
  calls_shown,  // shows only calls under a name or alias of a user listed by the page before
};

struct Page {
  const char* name;  // "user.htm"
  const DataRule& data;
  report::ListingWriter write_page;
  report::platform::Path Options::*data_file;
  report::platform::Path Options::*other_data_file;  // the run's other data file, to tell a mix-up
  unsigned long long Options::*last_records;         // only the last N of its records; null: all
  ListedUsers listed_users;
};

inline constexpr Page pages[] = {
    {.name = "user.htm",
     .data = user_file_rule,
     .write_page = user_listing::write_page,
     .data_file = &Options::user_file,
     .other_data_file = &Options::callers_log,
     .last_records = nullptr,
     .listed_users = ListedUsers::learnt_here},
    {.name = "callers.htm",
     .data = callers_log_rule,
     .write_page = callers_log::write_page,
     .data_file = &Options::callers_log,
     .other_data_file = &Options::user_file,
     .last_records = &Options::calls,
     .listed_users = ListedUsers::calls_shown},
};

// The page that learns the listed users: the one before any page that shows
// only their calls.
inline constexpr const Page& learning_page = pages[0];
static_assert(learning_page.listed_users == ListedUsers::learnt_here &&
              std::count_if(std::begin(pages), std::end(pages), [](const Page& page) {
                return page.listed_users == ListedUsers::learnt_here;
              }) == 1);

}  // namespace publish
