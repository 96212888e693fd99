#include "page_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "test_support.h"

namespace {

using testing_support::render;
using testing_support::tested_buffer_sizes;

TEST(PageWriter, StoresEveryLfAsCrLfAndNothingElseChanges) {
  struct Case {
    std::string text;
    std::string stored;
  };
  const Case cases[] = {
      {"", ""},
      {"no line end", "no line end"},
      {"\n", "\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\r\nb", "a\r\r\nb"},
      {"\r", "\r"},
      {"ends in a line end\n", "ends in a line end\r\n"},
      {std::string("nul\0byte\x1A", 9), std::string("nul\0byte\x1A", 9)},
  };
  for (const auto& c : cases) {
    for (const std::size_t buffer_size : tested_buffer_sizes) {
      SCOPED_TRACE(testing::Message() << c.text << ", buffer of " << buffer_size);
      EXPECT_EQ(render([&](report::PageWriter& out) { out.write(c.text); }, buffer_size), c.stored);
    }
  }
}

constexpr auto fixed_line = report::fixed_text("<tr>\n", "<td>");

// Every kind of write, each landing on and across the end of a small buffer
// at every offset: the bytes are those of a buffer that never fills.
TEST(PageWriter, EveryWriteCrossesTheBufferBoundaryIntact) {
  report::RecordText<11> cell;
  const std::string cell_text = "Tom & <J>\n";
  std::copy(cell_text.begin(), cell_text.end(), cell.stored().begin());
  namespace row = report::row;
  const auto write_all_kinds = [&](report::PageWriter& out) {
    for (unsigned round = 0; round < 40; ++round) {
      out.write(fixed_line);
      out.write("x\ny");
      out.write_unchanged("15/31/07");
      // A row written straight into the buffer: it fits, fills the buffer
      // exactly, or is longer than the whole buffer, as the size goes.
      report::write_row(out, row::Fixed<fixed_line>{}, row::Text{cell}, row::Count{round * 65537},
                        row::Date{0xFFFF}, row::Time{static_cast<report::PackedTime>(round)});
    }
  };
  const std::string expected = render(write_all_kinds, 1 << 20);
  const std::string first_round =
      "<tr>\r\n<td>x\r\ny15/31/07"
      "<tr>\r\n<td>Tom &amp; &lt;J&gt;\r\n015/31/0700:00:00"
      "<tr>\r\n<td>x\r\ny15/31/07"
      "<tr>\r\n<td>Tom &amp; &lt;J&gt;\r\n6553715/31/0700:00:02";
  ASSERT_EQ(expected.substr(0, first_round.size()), first_round);
  const std::size_t longest_row =
      fixed_line.size() + report::longest_cell_byte * cell.width + 10 + 8 + 8;
  for (std::size_t buffer_size = 1; buffer_size <= longest_row + 40; ++buffer_size) {
    SCOPED_TRACE(buffer_size);
    ASSERT_EQ(render(write_all_kinds, buffer_size), expected);
  }
}

// A writer whose every write fails, as on a full disk; none where the
// system has no such device.
std::optional<report::PageWriter> writer_on_full_disk(
    std::size_t buffer_size = report::PageWriter::default_buffer_size) {
  report::platform::Opened full = report::platform::open_for_writing("/dev/full");
  if (!full.file.is_open()) return std::nullopt;
  return report::PageWriter(std::move(full.file), buffer_size);
}

TEST(PageWriter, AFailedWriteMakesTheCloseFail) {
  for (const std::size_t buffer_size : tested_buffer_sizes) {
    SCOPED_TRACE(buffer_size);
    auto page = writer_on_full_disk(buffer_size);
    if (!page) GTEST_SKIP() << "no /dev/full here";
    page->write(std::string(3 * report::PageWriter::default_buffer_size, 'x'));
    EXPECT_TRUE(page->failed());
    page->write("tail\n");
    EXPECT_FALSE(page->close());
    EXPECT_FALSE(page->close()) << "closed once only";
  }
}

TEST(PageWriter, AFailureHeldInTheBufferShowsAtClose) {
  auto page = writer_on_full_disk();
  if (!page) GTEST_SKIP() << "no /dev/full here";
  page->write("short\n");
  EXPECT_FALSE(page->failed()) << "nothing has been handed to the system yet";
  EXPECT_FALSE(page->close());
}

}  // namespace
