// File: reading/listing.h
//
// What a settled reading makes a listing's page of: the page's name, what
// its data file must be, and its two writers, the site's and the classic
// one of the report programs.
#pragma once

#include "listing_page.h"
#include "reading/data_rules.h"
#include "site/listing_pages.h"

namespace publish {

struct Listing {
  const char* name;      // "user.htm"
  const DataRule* data;  // what the data file must be
  SiteListingWriter write_page;
  report::ListingWriter write_classic_page;
};

}  // namespace publish
