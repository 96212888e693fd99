/*
 * Checks the stream that report pages are written through: what bytes reach the file, and when
 * creating or closing a stream must report failure. The text tests hand a callback to render and
 * compare the stored bytes. The creation tests take the steps themselves, create_report_stream,
 * then write, then close_report_stream, because the result of the first and the last is what they
 * check.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "report_support.h"
#include "test_support.h"

namespace {

using testing_support::read_file;
using testing_support::render;
using testing_support::ScratchFolder;
using testing_support::write_file;

// Taken from the stream's own member, so the boundary tests follow a change of its size. sizeof
// doesn't evaluate its operand, so no stream is built here.
constexpr std::size_t buffer_size = sizeof(report::ReportStream{}.buffer);

TEST(ReportStream, StoresEveryLfAsCrLfAndNothingElseChanges) {
  struct Case {
    std::string text;
    std::string stored;
  };
  // A CR already in front of an LF is not taken as half of a line end: the LF still gets its own,
  // so "\r\n" is stored as "\r\r\n". The last case passes its length, 9, because a plain literal
  // would end at the nul.
  const Case cases[] = {
      {"", ""},
      {"no line end", "no line end"},
      {"\n", "\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\r\nb", "a\r\r\nb"},
      {"\r", "\r"},
      {std::string("nul\0byte\x1A", 9), std::string("nul\0byte\x1A", 9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(render([&](report::ReportStream& out) { report::write_text(out, c.text); }),
              c.stored);
  }
}

TEST(ReportStream, LineEndsAcrossTheBufferBoundary) {
  // From an empty buffer, a lead of buffer_size - 2 lets the first CR LF fill it exactly, and
  // buffer_size - 1 leaves room for the CR but not its LF. The other two fill the buffer before
  // any line end comes.
  for (const std::size_t lead : {buffer_size - 2, buffer_size - 1, buffer_size, buffer_size + 1}) {
    SCOPED_TRACE(lead);
    const std::string text = std::string(lead, 'x') + "\n\ny";
    const std::string stored =
        render([&](report::ReportStream& out) { report::write_text(out, text); });
    EXPECT_EQ(stored, std::string(lead, 'x') + "\r\n\r\ny");
  }
}

TEST(ReportStream, ManySmallWritesArriveInOrder) {
  std::string expected;
  // The callback also builds the expected text, so render must finish before the comparison.
  const std::string stored = render([&](report::ReportStream& out) {
    for (unsigned i = 0; i < 30000; ++i) {
      report::write_unsigned(out, i);
      report::write_text(out, "\n");
      expected += std::to_string(i) + "\r\n";
    }
  });
  EXPECT_EQ(stored, expected);
}

TEST(ReportStream, UnsignedNumbersWithoutPadding) {
  // Zero must still give one digit; 4294967295 is the greatest 32-bit value.
  for (const unsigned value : {0u, 7u, 10u, 65535u, 4294967295u}) {
    EXPECT_EQ(render([&](report::ReportStream& out) { report::write_unsigned(out, value); }),
              std::to_string(value));
  }
}

TEST(ReportStream, AFailedWriteMakesTheCloseFail) {
  report::DataFile no_data_file;
  report::ReportStream stream;
  ASSERT_EQ(report::create_report_stream("/dev/full", no_data_file, stream),
            report::ReportCreation::created);
  // The tail written after the failure must not hide it: close has to report an error met by an
  // earlier write.
  report::write_text(stream, std::string(3 * buffer_size, 'x'));  // fails on the way
  report::write_text(stream, "tail\n");
  EXPECT_FALSE(report::close_report_stream(stream));
}

TEST(ReportStream, ReplacesAnExistingPage) {
  ScratchFolder folder;
  const std::string path = folder / "page.htm";
  // Far longer than the new page, so old bytes left behind would show in the comparison.
  write_file(path, std::string(10000, 'o'));
  report::DataFile no_data_file;
  report::ReportStream stream;
  ASSERT_EQ(report::create_report_stream(path.c_str(), no_data_file, stream),
            report::ReportCreation::created);
  report::write_text(stream, "new\n");
  ASSERT_TRUE(report::close_report_stream(stream));
  EXPECT_EQ(read_file(path), "new\r\n");
}

TEST(ReportStream, NeverEmptiesTheDataFileWhateverThePathLooksLike) {
  ScratchFolder folder;
  const std::string data_path = folder / "user.bbs";
  const std::string content(920, 'u');
  write_file(data_path, content);
  // A hard link is a second name for the same file and a symlink leads to it, here through up to
  // two links, so comparing path texts could not find them all out.
  std::filesystem::create_hard_link(data_path, folder / "hard.bbs");
  std::filesystem::create_symlink(data_path, folder / "soft.bbs");
  std::filesystem::create_symlink(folder / "soft.bbs", folder / "softer.bbs");

  report::DataFile data;
  ASSERT_TRUE(report::open_data_file(data_path.c_str(), data));
  for (const std::string& report_path : {data_path, folder / "./user.bbs", folder / "hard.bbs",
                                         folder / "soft.bbs", folder / "softer.bbs"}) {
    SCOPED_TRACE(report_path);
    report::ReportStream stream;
    EXPECT_EQ(report::create_report_stream(report_path.c_str(), data, stream),
              report::ReportCreation::names_data_file);
    // Read again after each attempt, since opening the path with truncation would already have
    // emptied the file, whatever result came back.
    EXPECT_EQ(read_file(data_path), content);
  }
  report::close_data_file(data);
}

TEST(ReportStream, CreationFailsWhereNoFileCanBe) {
  ScratchFolder folder;
  report::DataFile no_data_file;
  // A missing parent folder, a path that is itself a folder, and an empty path.
  for (const std::string& path :
       {folder / "missing/page.htm", folder.path().string(), std::string()}) {
    SCOPED_TRACE(path);
    report::ReportStream stream;
    EXPECT_EQ(report::create_report_stream(path.c_str(), no_data_file, stream),
              report::ReportCreation::failed);
  }
}

}  // namespace
