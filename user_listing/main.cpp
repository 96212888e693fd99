// ROSTRIX: turns the Maximus user file into the User Listing page.
//
//   ROSTRIX user-file report-page
//
// Refusals are reported on the console and end with status 0; a completed
// run ends with 0 when the whole page reached the file, and -1 otherwise.
#include "report_support.h"
#include "user_listing.h"
#include "user_record.h"

int main(int argc, char* argv[]) {
  report::write_plain("ROSTRIX 2.0.1 - Maximus User Report in HTML format\n");
  report::write_message(report::notice_line);
  if (argc != 3) {
    report::write_message("Usage: ROSTRIX path\\user.bbs path\\user.htm\n");
    return 0;
  }

  report::DataFile users;
  if (!open_user_file(argv[1], users)) {
    report::write_message("Can't open user file\n");
    return 0;
  }
  report::ReportStream page;
  if (!report::create_report_page(argv[2], users, "the user file", page)) return 0;

  report::write_page_open(page, "User Listing");
  write_user_table_start(page);
  UserRecord user;
  while (read_user_record(users, user)) write_user_row(page, user);
  report::close_data_file(users);
  report::write_page_close(page, report::PageNotice::with);
  return report::close_report_stream(page) ? 0 : -1;
}
