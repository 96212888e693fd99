// ROSTRIX: turns the Maximus user file into the User Listing page.
//
//   ROSTRIX user-file report-page
//
// Refusals are reported on the console and end with status 0; a completed
// run ends with 0 when the whole page reached the file, and -1 otherwise.
#include <memory>

#include "report_support.h"
#include "user_listing.h"

int main(int argc, char* argv[]) {
  report::write_plain("ROSTRIX 2.0.1 - Maximus User Report in HTML format\n");
  report::write_message(report::notice_line);
  if (argc != 3) {
    report::write_message("Usage: ROSTRIX path\\user.bbs path\\user.htm\n");
    return 0;
  }

  // Each holds a large buffer: allocated once, off the stack.
  const auto users = std::make_unique<report::DataFile>();
  if (!open_user_file(argv[1], *users)) {
    report::write_message("Can't open user file\n");
    return 0;
  }
  const auto page = std::make_unique<report::ReportStream>();
  if (!report::create_report_page(argv[2], *users, "the user file", *page)) return 0;

  write_user_listing(*users, *page);
  return report::close_report_stream(*page) ? 0 : -1;
}
