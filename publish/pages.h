// File: pages.h
//
// The pages quorix-publish makes, of two kinds: a listing, made from one
// data file, and the front page, made from what the listings' readings
// noted. Each kind holds only its own parts; a further page is one more
// entry of its kind.
#pragma once

#include "callers_log.h"
#include "command_line/options.h"
#include "listing_page.h"
#include "page_writer.h"
#include "reading/data_rules.h"
#include "reading/listing.h"
#include "site/front_page.h"
#include "site/listing_pages.h"
#include "site/page_readings.h"
#include "user_listing.h"

namespace publish {

// A listing's part in leaving out users (with --all-users, none).
enum class ListedUsers {
  learnt_here,  // shows only the listed users, and learns their names for the listing after it
  calls_shown,  // shows only calls under a name or alias of a user the listing before it listed
};

// What a listing's reading notes for the front page.
enum class Notes { listed_users, calls };

// A page made from a data file: a row for each record it shows, in the
// site's look, or with --classic as the report program makes it; its data
// file and its part in the run.
struct ListingPage {
  Listing listing;
  report::platform::Path Options::*data_file;
  report::platform::Path Options::*other_data_file;  // the run's other data file, to tell a mix-up
  unsigned long long Options::*last_records;         // only the last N of its records; null: all
  ListedUsers listed_users;
  Notes notes;
};

// The listings, in the order they are read: the one that learns the listed
// users' names before the one that shows only their calls.
inline constexpr ListingPage listings[] = {
    {.listing = {.name = "user.htm",
                 .data = &user_file_rule,
                 .write_page = write_site_user_listing,
                 .write_classic_page = user_listing::write_page},
     .data_file = &Options::user_file,
     .other_data_file = &Options::callers_log,
     .last_records = nullptr,
     .listed_users = ListedUsers::learnt_here,
     .notes = Notes::listed_users},
    {.listing = {.name = "callers.htm",
                 .data = &callers_log_rule,
                 .write_page = write_site_callers_log,
                 .write_classic_page = callers_log::write_page},
     .data_file = &Options::callers_log,
     .other_data_file = &Options::user_file,
     .last_records = &Options::calls,
     .listed_users = ListedUsers::calls_shown,
     .notes = Notes::calls},
};
static_assert(listings[0].listed_users == ListedUsers::learnt_here);

// A page made from the listings' readings, once each listing was published
// from its own (a listing kept from yesterday keeps it too). A page of its
// name that is not ours (it carries no generator_line) is the operator's
// own, and left alone.
struct ReadingsPage {
  const char* name;  // "index.htm"
  void (*write)(report::PageWriter& page, const PageReadings& readings);
  bool Options::*wanted;  // made only when the option is on
};

inline constexpr ReadingsPage front_page = {
    .name = "index.htm", .write = write_front_page, .wanted = &Options::front_page};

}  // namespace publish
