// File: site/site_frame.h
//
// The frame every page of the board's site shares, so that the front page
// and both listings read as one site on a phone and on a desktop: HTML5 with
// its language, character set, viewport and a description, the board's
// name in the title and the heading, the same navigation, one small
// stylesheet in the page itself (no file, font or script from elsewhere,
// and no icon to fetch), the moment the page was made with the machine's
// UTC offset, and the end of the page.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "page_writer.h"
#include "site/run_clock.h"

namespace publish {

// What every page of a run's site is made with, beside its own data.
struct SiteFacts {
  std::string board;  // the board's name, UTF-8, as the operator gave it
  RunMoment now;
  // An index.htm is in the folder, ours or the operator's own, or is made by
  // this run: the navigation leads to it.
  bool has_front_page = true;
  bool security_levels = false;        // the User Listing shows each user's
  std::vector<std::string> addresses;  // how to call the board, checked URLs
};

enum class SitePage { front_page, user_listing, callers_log };

// The page's name in the web folder and the navigation: "user.htm".
std::string_view file_name_of(SitePage page);

// Writes the page from its first byte to the start of its main part: the
// head, the board's name as the heading and the navigation, the current
// page marked. `description` says what the page holds (page text).
// Of a listing of several pages, the page's number: the navigation marks
// the listing as the current page on its first page only.
void write_site_page_open(report::PageWriter& page, const SiteFacts& site, SitePage current,
                          std::string_view description, std::size_t page_number = 1);

// One page of a listing's pages, as their index names it.
struct PageLink {
  std::string href;  // "user-2.htm"
  std::function<void(report::PageWriter& page)> write_label;
};

// The index of a listing's pages, the current one (1 for the first) marked;
// nothing for a listing of one page.
void write_page_index(report::PageWriter& page, std::string_view said,
                      const std::vector<PageLink>& pages, std::size_t current);

// Writes the page's own heading (none for the front page) and the line
// saying when it was made, and that the times shown are the board's own
// clock; `more` (page text) ends that line.
void write_made_on(report::PageWriter& page, const SiteFacts& site, std::string_view more = "");

// Writes the end of the main part and of the page.
void write_site_page_close(report::PageWriter& page);

// The run's moment as a page shows it: "2028-11-01 16:54:28 +01:00".
std::string moment_shown(const RunMoment& moment);

}  // namespace publish
