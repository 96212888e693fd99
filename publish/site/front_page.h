// File: front_page.h
//
// The board's front page, index.htm: its name, links to the two listings,
// the numbers a visitor asks first, the last callers, and two charts drawn
// as inline SVG (calls per day over the last 30 days of the log, calls by
// hour of the day), each bar's number given as text.
#pragma once

#include <string_view>

#include "page_writer.h"
#include "site/page_readings.h"

namespace publish {

// The days the calls-per-day chart shows, ending on the newest call's.
inline constexpr int chart_days = 30;
// The height of a chart's tallest bar, in the SVG's own units.
inline constexpr unsigned long long full_bar_height = 150;

// Writes the whole front page in UTF-8: the names in the records are
// converted as `page` converts record text.
void write_front_page(report::PageWriter& page, const PageReadings& readings);

}  // namespace publish
