// CALTRIX: turns the Maximus callers log into the Callers Log page.
//
//   CALTRIX callers-log report-page
//
// Refusals are reported on the console and end with status 0. A completed
// run says "Done" and ends with 0; when the page did not reach the file
// whole, or the log could not be read to its end (or looked at whole before
// the page, which is then not created), it says so instead and ends with -1.
#include "callers_log.h"
#include "report_support.h"
#include "user_marks.h"

int main(int argc, char* argv[]) {
  report::report_failed_writes_as_errors();
  (void)report::write_plain("CALTRIX 2.0 - HTML Generation of Callers.BBS\n");
  (void)report::write_plain(report::notice_line);
  const auto arguments = report::platform::command_line_arguments(argc, argv);
  if (arguments.size() != 2) {
    (void)report::write_plain("Usage: CALTRIX path\\callers.bbs path\\outstream.html\n");
    return 0;
  }

  auto calls = report::DataFile::open(arguments[0]).file;
  if (!calls) {
    (void)report::write_message("Can't open callers.bbs\n");
    return 0;
  }
  // Read as calls, a user file of either layout would show parts of its
  // users' passwords, whatever its size, and however much of its head was
  // lost: it is looked at whole before the page is created.
  const callers_log::LogLook look = callers_log::look_at_log(*calls);
  if (look.user_file) {
    (void)report::write_message("callers.bbs is the user file; nothing written\n");
    return 0;
  }
  if (look.unread) {
    (void)report::write_message("Can't read callers.bbs\n");
    return -1;
  }
  auto created = report::create_page_file(arguments[1], calls->identity());
  if (!created.page) {
    (void)report::write_message(report::refusal_message(created.refusal, "callers.bbs"));
    return 0;
  }
  report::PageWriter& page = *created.page;

  callers_log::write_page(*calls, page);
  const bool read_whole = !calls->read_failed();
  calls->close();
  if (!page.close()) {
    (void)report::write_message("Can't write output file\n");
    return -1;
  }
  if (!read_whole) {
    (void)report::write_message("Can't read callers.bbs\n");
    return -1;
  }
  return report::write_message("Done\n") ? 0 : -1;
}
