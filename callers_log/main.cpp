// CALTRIX: turns the Maximus callers log into the Callers Log page.
//
//   CALTRIX callers-log report-page
//
// Refusals are reported on the console and end with status 0. A completed
// run says "Done" and ends with 0, or says "Can't write output file" and
// ends with -1 when the page did not reach the file whole.
#include <memory>

#include "caller_record.h"
#include "callers_log.h"
#include "report_support.h"

int main(int argc, char* argv[]) {
  report::write_plain("CALTRIX 2.0 - HTML Generation of Callers.BBS\n");
  report::write_plain(report::notice_line);
  if (argc != 3) {
    report::write_plain("Usage: CALTRIX path\\callers.bbs path\\outstream.html\n");
    return 0;
  }

  // Each holds a large buffer: allocated once, off the stack.
  const auto calls = std::make_unique<report::DataFile>();
  if (!open_callers_log(argv[1], *calls)) {
    report::write_message("Can't open callers.bbs\n");
    return 0;
  }
  const auto page = std::make_unique<report::ReportStream>();
  if (!report::create_report_page(argv[2], *calls, "callers.bbs", *page)) return 0;

  write_callers_log(*calls, *page);
  if (!report::close_report_stream(*page)) {
    report::write_message("Can't write output file\n");
    return -1;
  }
  return report::write_message("Done\n") ? 0 : -1;
}
