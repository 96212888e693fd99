// The frame every page of the board's site shares.
#include "site/site_frame.h"

#include <array>

#include "page_frame.h"
#include "site/dates_shown.h"

namespace publish {
namespace {

using report::PageWriter;

constexpr std::string_view head_start =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

// One stylesheet for every page. At a narrow window a listing's rows become
// blocks, each cell named by its column from here rather than in every
// cell; the header row stays for screen readers.
constexpr std::string_view style =
    "<style>\n"
    "*{box-sizing:border-box}\n"
    "body{margin:0 auto;max-width:75rem;padding:0 .75rem 1rem;font:1rem/1.45 "
    "system-ui,sans-serif;color:#1c2128;background:#fff;overflow-wrap:anywhere}\n"
    "header{padding:.75rem 0 .25rem;border-bottom:3px solid #1f3b6e}\n"
    "h1{margin:0 0 .5rem;font-size:1.75rem;line-height:1.2;color:#1f3b6e}\n"
    "h2{margin:1.25rem 0 .25rem;font-size:1.3rem}\n"
    "nav a{display:inline-block;margin:0 .15rem .5rem 0;padding:.35rem .6rem;border:1px solid "
    "#1f3b6e;border-radius:1.2rem;font-size:.9rem;color:#1f3b6e;text-decoration:none}\n"
    "nav a[aria-current]{background:#1f3b6e;color:#fff}\n"
    ".stamp,footer{color:#4a5261;font-size:.9rem}\n"
    ".stamp{margin:0 0 .75rem}\n"
    ".call{margin:1rem 0 .75rem;padding:.6rem .9rem;background:#eef2f8;border-left:4px solid "
    "#1f3b6e}\n"
    ".call a{color:#1f3b6e;font-weight:600}\n"
    "table{width:100%;border-collapse:collapse}\n"
    "th,td{padding:.3rem .6rem;text-align:left;vertical-align:top;border-bottom:1px solid "
    "#d3d8e0}\n"
    "thead th{position:sticky;top:0;background:#1f3b6e;color:#fff}\n"
    "tbody tr:nth-child(even){background:#f3f5f9}\n"
    ".users :is(td,th):nth-child(5),.users :is(td,th):nth-child(7),.calls "
    ":is(td,th):nth-child(4),.count{text-align:right}\n"
    ".glance{max-width:30rem}\n"
    ".glance th{font-weight:400;overflow-wrap:normal}\n"
    ".count{font-weight:600;white-space:nowrap}\n"
    "svg{display:block;width:100%;max-width:40rem;height:auto}\n"
    ".bar{fill:#1f3b6e}\n"
    ".label{font-size:22px}\n"
    "footer{margin-top:1.5rem}\n"
    "@media (max-width:50em){\n"
    ".users thead,.calls "
    "thead{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:"
    "nowrap}\n"
    ".users,.users tbody,.users tr,.calls,.calls tbody,.calls tr{display:block}\n"
    ".users tr,.calls tr{padding:.4rem 0;border-bottom:1px solid #d3d8e0}\n"
    ".users tr{content-visibility:auto;contain-intrinsic-size:auto 9.5rem}\n"
    ".calls tr{content-visibility:auto;contain-intrinsic-size:auto 6.6rem}\n"
    ".users td,.calls td{display:flex;gap:.75rem;padding:.05rem "
    ".5rem;border:0;text-align:left!important}\n"
    ".users td::before,.calls td::before{flex:0 0 7.5rem;color:#4a5261}\n"
    ".users td:first-child,.calls td:nth-child(2){font-weight:600}\n"
    ".users td:nth-child(1)::before{content:\"Name\"}\n"
    ".users td:nth-child(2)::before{content:\"Alias\"}\n"
    ".users td:nth-child(3)::before,.calls td:nth-child(3)::before{content:\"Location\"}\n"
    ".users td:nth-child(4)::before{content:\"First call\"}\n"
    ".users td:nth-child(5)::before,.calls td:nth-child(4)::before{content:\"Calls\"}\n"
    ".users td:nth-child(6)::before{content:\"Last call\"}\n"
    ".users td:nth-child(7)::before{content:\"Security level\"}\n"
    ".calls td:nth-child(1)::before{content:\"Time of call\"}\n"
    ".calls td:nth-child(2)::before{content:\"Name\"}\n"
    "}\n"
    "</style>\n";

// No icon of the board's: an empty one, so no browser asks the server for
// a favicon.ico that is not there.
constexpr std::string_view no_icon = "<link rel=\"icon\" href=\"data:,\">\n";

struct NavigationEntry {
  SitePage page;
  std::string_view name;
};
constexpr std::array<NavigationEntry, 3> navigation = {{
    {SitePage::front_page, "Front page"},
    {SitePage::user_listing, "User Listing"},
    {SitePage::callers_log, "Callers Log"},
}};

std::string_view heading_of(SitePage page) {
  for (const NavigationEntry& entry : navigation) {
    if (entry.page == page) return entry.name;
  }
  return {};
}

}  // namespace

std::string_view file_name_of(SitePage page) {
  switch (page) {
    case SitePage::front_page:
      return "index.htm";
    case SitePage::user_listing:
      return "user.htm";
    case SitePage::callers_log:
      break;
  }
  return "callers.htm";
}

std::string moment_shown(const RunMoment& moment) {
  const report::platform::LocalTime& at = moment.local;
  return date_shown(at.year, at.month, at.day) + " " + time_shown(at.hour, at.minute, at.second) +
         " " + said_as_utc_offset(moment.utc_offset_minutes);
}

void write_site_page_open(PageWriter& page, const SiteFacts& site, SitePage current,
                          std::string_view description, std::size_t page_number) {
  const std::string board = report::escaped_text(site.board);
  page.write(head_start);
  page.write(report::generator_line);
  page.write("\n<meta name=\"description\" content=\"");
  page.write(description);
  page.write("\">\n<title>");
  if (current != SitePage::front_page) {
    page.write(heading_of(current));
    page.write(" - ");
  }
  page.write(board + "</title>\n");
  page.write(no_icon);
  page.write(style);
  page.write("</head>\n<body>\n<header id=\"top\">\n<h1>" + board + "</h1>\n<nav>");
  bool first = true;
  for (const NavigationEntry& entry : navigation) {
    if (entry.page == SitePage::front_page && !site.has_front_page) continue;
    if (!first) page.write(" ");
    first = false;
    page.write("<a href=\"");
    page.write(file_name_of(entry.page));
    page.write(entry.page == current && page_number == 1 ? "\" aria-current=\"page\">" : "\">");
    page.write(entry.name);
    page.write("</a>");
  }
  page.write("</nav>\n</header>\n<main>\n");
  if (current != SitePage::front_page) {
    page.write("<h2>");
    page.write(heading_of(current));
    page.write("</h2>\n");
  }
}

void write_page_index(PageWriter& page, std::string_view said, const std::vector<PageLink>& pages,
                      std::size_t current) {
  if (pages.size() < 2) return;
  page.write("<p class=\"pages\">");
  page.write(said);
  for (std::size_t at = 0; at < pages.size(); ++at) {
    page.write(at == 0 ? " <a href=\"" : " &middot; <a href=\"");
    page.write(pages[at].href);
    page.write(at + 1 == current ? "\" aria-current=\"page\">" : "\">");
    pages[at].write_label(page);
    page.write("</a>");
  }
  page.write("</p>\n");
}

void write_made_on(PageWriter& page, const SiteFacts& site, std::string_view more) {
  const std::string shown = moment_shown(site.now);
  // The machine-readable form: "2028-11-01T16:54:28+01:00".
  const std::string stamp = shown.substr(0, 10) + "T" + shown.substr(11, 8) +
                            said_as_utc_offset(site.now.utc_offset_minutes);
  page.write("<p class=\"stamp\">Made on <time datetime=\"" + stamp + "\">" + shown +
             "</time><br>Times shown are the board's own clock.");
  page.write(more);
  page.write("</p>\n");
}

void write_site_page_close(PageWriter& page) {
  page.write("</main>\n<footer><p>");
  page.write(report::page_notice);
  page.write(" &middot; <a href=\"#top\">Top of page</a></p></footer>\n</body>\n</html>\n");
}

}  // namespace publish
