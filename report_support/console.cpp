// Console output: each text goes out at once through a writer of its own
// size, so standard output follows the page's line-end rule.
#include "console.h"

#include "page_writer.h"
#include "platform.h"

namespace report {

bool write_plain(std::string_view text) {
  PageWriter out(platform::standard_output(), 2 * text.size());
  out.write(text);
  return out.close();
}

bool write_message(std::string_view text) {
  const bool written = write_plain(text);
  (void)write_plain("\n");
  return written;
}

void report_failed_writes_as_errors() { platform::ignore_write_signals(); }

}  // namespace report
