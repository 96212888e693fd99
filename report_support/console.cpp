// Console output: standard output follows the report stream's text form,
// so it is written through a report stream of its own.
#include "report_support.h"

namespace report {
namespace {

ReportStream& console() {
  // On the heap, so its buffer takes no room in the program file.
  static ReportStream& stream = *new ReportStream{platform::standard_output()};
  return stream;
}

}  // namespace

bool write_plain(std::string_view text) {
  ReportStream& out = console();
  // Each console text stands alone: an earlier failure says nothing of this one.
  out.failed = false;
  write_text(out, text);
  return flush_report_stream(out);
}

bool write_message(std::string_view text) {
  const bool written = write_plain(text);
  write_plain("\n");
  return written;
}

}  // namespace report
