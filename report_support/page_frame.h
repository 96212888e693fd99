// File: page_frame.h
//
// The frame around every report page's table: the head, the heading with
// its generation stamp, the section title, the header cells, and the end of
// the page.
#pragma once

#include <span>
#include <string_view>

#include "page_writer.h"
#include "platform.h"

namespace report {

// The maker of the reports, shown on the console and in the listing's page.
inline constexpr std::string_view notice_line =
    "Part of the QUORIX 1.0 report tools for Maximus BBS\n";
inline constexpr std::string_view page_notice = "Made with QUORIX 1.0";

// The line every page of ours carries in its head: a page without it is not
// ours to replace.
inline constexpr char generator_line[] = "<meta name=\"GENERATOR\" content=\"QUORIX 1.0\">";
// The declaration of a page in UTF-8, first in its head, so a browser knows
// the encoding before any text (a web server's Content-Type seldom names it).
inline constexpr char utf8_declaration_line[] =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";

// Writes the page from its first byte down to the opening of the centred
// division that holds the table, with a heading stamped `now`. A page
// written in UTF-8 declares it first thing in its head.
void write_page_open(PageWriter& page, std::string_view section_title,
                     const platform::LocalTime& now);

// The same, stamped with the page's own moment (PageWriter::stamp_with), or
// else one reading of the local clock, so the date and the time always
// belong to the same instant.
void write_page_open(PageWriter& page, std::string_view section_title);

enum class PageNotice { without, with };

// Writes the end of the table and of the page; with the notice, a small
// paragraph naming the maker stands between the table and the division's end.
void write_page_close(PageWriter& page, PageNotice notice);

}  // namespace report
