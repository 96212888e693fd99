// ROSTRIX: turns the Maximus user file into the User Listing page.
//
//   ROSTRIX user-file report-page
//
// Refusals are reported on the console and end with status 0. A completed
// run ends with 0 when the whole user file was read and the whole page
// reached the file, and with -1 otherwise.
#include "data_file_kind.h"
#include "report_support.h"
#include "user_listing.h"

int main(int argc, char* argv[]) {
  report::report_failed_writes_as_errors();
  (void)report::write_plain("ROSTRIX 2.0.1 - Maximus User Report in HTML format\n");
  (void)report::write_message(report::notice_line);
  const auto arguments = report::platform::command_line_arguments(argc, argv);
  if (arguments.size() != 2) {
    (void)report::write_message("Usage: ROSTRIX path\\user.bbs path\\user.htm\n");
    return 0;
  }

  auto users = report::DataFile::open(arguments[0]).file;
  if (!users) {
    (void)report::write_message("Can't open user file\n");
    return 0;
  }
  auto created = report::create_page_file(arguments[1], users->identity());
  if (!created.page) {
    (void)report::write_message(report::refusal_message(created.refusal, "the user file"));
    return 0;
  }
  report::PageWriter& page = *created.page;

  // A file whose first record carries neither layout's mark is read in the
  // DOS, OS/2 and Windows layout, 460 bytes a record.
  const std::size_t record_size =
      layout::user_layout_read_as(users->first_bytes(layout::bytes_telling_the_layout)).record_size;
  user_listing::write_page(*users, page, record_size);
  const bool read_whole = !users->read_failed();
  users->close();
  const bool written_whole = page.close();
  return read_whole && written_whole ? 0 : -1;
}
