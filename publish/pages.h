// File: pages.h
//
// The pages quorix-publish makes, one entry each: the page's name, what
// makes it (a data file and what that file must be, or the other pages'
// readings), its part in leaving out users and what its reading notes for
// the pages made from readings. A further page is one more entry.
#pragma once

#include <algorithm>
#include <iterator>

#include "callers_log.h"
#include "data_rules.h"
#include "front_page.h"
#include "listing_page.h"
#include "options.h"
#include "page_readings.h"
#include "user_listing.h"

namespace publish {

// A page's part in leaving out users (with --all-users, none).
enum class ListedUsers {
  learnt_here,    // shows only the listed users, and learns their names for the pages after it
  calls_shown,    // shows only calls under a name or alias of a user listed by the page before
  from_readings,  // reads no records: takes what the pages before it noted
};

// What a page's reading notes for the pages made from readings.
enum class Notes { listed_users, calls, nothing };

// What writes a page made from the other pages' readings.
using ReadingsWriter = void (*)(report::PageWriter& page, const PageReadings& readings);

struct Page {
  const char* name;  // "user.htm"
  // Made from a data file: its rule, and the page's writer.
  const DataRule* data;
  report::ListingWriter write_page;
  // Made from the other pages' readings instead, once every page before it
  // was published from its own (a page kept from yesterday keeps it too).
  ReadingsWriter write_from_readings;
  // Made only when the option is on; null: always.
  bool Options::*wanted;
  // A page of this name that is not ours (it carries no generator_line) is
  // the operator's own, and left alone.
  bool leaves_the_operators_own;
  report::platform::Path Options::*data_file;
  report::platform::Path Options::*other_data_file;  // the run's other data file, to tell a mix-up
  unsigned long long Options::*last_records;         // only the last N of its records; null: all
  ListedUsers listed_users;
  Notes notes;
};

inline constexpr Page pages[] = {
    {.name = "user.htm",
     .data = &user_file_rule,
     .write_page = user_listing::write_page,
     .write_from_readings = nullptr,
     .wanted = nullptr,
     .leaves_the_operators_own = false,
     .data_file = &Options::user_file,
     .other_data_file = &Options::callers_log,
     .last_records = nullptr,
     .listed_users = ListedUsers::learnt_here,
     .notes = Notes::listed_users},
    {.name = "callers.htm",
     .data = &callers_log_rule,
     .write_page = callers_log::write_page,
     .write_from_readings = nullptr,
     .wanted = nullptr,
     .leaves_the_operators_own = false,
     .data_file = &Options::callers_log,
     .other_data_file = &Options::user_file,
     .last_records = &Options::calls,
     .listed_users = ListedUsers::calls_shown,
     .notes = Notes::calls},
    {.name = "index.htm",
     .data = nullptr,
     .write_page = nullptr,
     .write_from_readings = write_front_page,
     .wanted = &Options::front_page,
     .leaves_the_operators_own = true,
     .data_file = nullptr,
     .other_data_file = nullptr,
     .last_records = nullptr,
     .listed_users = ListedUsers::from_readings,
     .notes = Notes::nothing},
};

// The page that learns the listed users: the one before any page that shows
// only their calls.
inline constexpr const Page& learning_page = pages[0];
static_assert(learning_page.listed_users == ListedUsers::learnt_here &&
              std::count_if(std::begin(pages), std::end(pages), [](const Page& page) {
                return page.listed_users == ListedUsers::learnt_here;
              }) == 1);

// Each page is made from a data file or from readings, never both. (The
// addresses of the rules and writers are no constants to a sanitizer's
// build: the member pointers and the page's parts stand for them.)
static_assert(std::all_of(std::begin(pages), std::end(pages), [](const Page& page) {
  const bool from_readings = page.listed_users == ListedUsers::from_readings;
  return (page.data_file == nullptr) == from_readings &&
         (page.other_data_file == nullptr) == from_readings &&
         (!from_readings || (page.notes == Notes::nothing && page.last_records == nullptr));
}));

}  // namespace publish
