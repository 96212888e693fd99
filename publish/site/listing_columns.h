// File: site/listing_columns.h
//
// The site's listings' cells and rows: plain cells, their columns' names in
// the header row, so that a narrow screen's stylesheet names each cell by
// its place in the row.
#pragma once

#include <string_view>

#include "listing_table.h"
#include "page_writer.h"

namespace publish::site_table {

inline constexpr auto row_start = report::fixed_text("<tr>");
inline constexpr auto row_end = report::fixed_text("</tr>\n");
inline constexpr auto cell_open = report::fixed_text("<td>");
inline constexpr auto cell_close = report::fixed_text("</td>");
inline constexpr auto space = report::fixed_text(" ");

// Writes `Table`'s header and the start of its body, as a table of `css_class`.
template <class Table>
void write_table_start(report::PageWriter& page, std::string_view css_class) {
  page.write("<table class=\"");
  page.write(css_class);
  page.write("\">\n<thead>");
  Table::write_header(page, "<th scope=\"col\">", "</th>");
  page.write("</thead>\n<tbody>\n");
}

inline void write_table_end(report::PageWriter& page) { page.write("</tbody>\n</table>\n"); }

}  // namespace publish::site_table
