// Console output: standard output follows the report stream's text form,
// so it is written through a report stream of its own.
#include <memory>

#include "report_support.h"

namespace report {
namespace {

ReportStream& console() {
  // On the heap, so its buffer takes no room in the program file.
  static const std::unique_ptr<ReportStream> stream = [] {
    auto made = std::make_unique<ReportStream>();
    made->handle = platform::standard_output();
    return made;
  }();
  return *stream;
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
