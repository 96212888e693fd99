#include "caller_record.h"

#include <gtest/gtest.h>

#include <string>

#include "record_builder.h"
#include "test_support.h"

namespace {

using testing_support::ScratchFolder;
using testing_support::write_file;

std::string text_of(std::span<const unsigned char> field) { return {field.begin(), field.end()}; }

TEST(CallerRecord, DecodesEachFieldFromItsOffset) {
  // Unread bytes hold 0xEE, so a field taken from the wrong place shows.
  const CallerRecord call = decode_caller_record(
      sample::encode_call({"Mark Hollis", "Portland, OR", 0x1234, 0xBEEF, 0xFEDC}, 0xEE));
  EXPECT_EQ(text_of(call.name), "Mark Hollis" + std::string(25, '\0'));
  EXPECT_EQ(text_of(call.location), "Portland, OR" + std::string(24, '\0'));
  EXPECT_EQ(call.call_date, 0x1234);
  EXPECT_EQ(call.call_time, 0xBEEF);
  EXPECT_EQ(call.call_count, 0xFEDC);
}

TEST(CallerRecord, AllZeroRecord) {
  const CallerRecord call = decode_caller_record(sample::CallerBytes{});
  EXPECT_EQ(text_of(call.name), std::string(36, '\0'));
  EXPECT_EQ(text_of(call.location), std::string(36, '\0'));
  EXPECT_EQ(call.call_count, 0);
  EXPECT_EQ(report::format_packed_date(call.call_date).view(), "00/00/80");
  EXPECT_EQ(report::format_packed_time(call.call_time).view(), "00:00:00");
}

TEST(CallersLog, OneCallPerWholeRecord) {
  const std::size_t sizes[] = {0, 127, 128, 129, 256, 128000, 128127};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string bytes;
    for (std::uint16_t i = 0; bytes.size() + 128 <= size; ++i) {
      sample::append_record(bytes, sample::encode_call({.call_count = i}));
    }
    bytes.resize(size, 'x');
    ScratchFolder folder;
    write_file(folder / "callers.bbs", bytes);

    auto file = report::DataFile::open(folder / "callers.bbs");
    ASSERT_TRUE(file);
    CallerRecord call;
    std::size_t count = 0;
    while (read_caller_record(*file, call)) {
      EXPECT_EQ(call.call_count, count);
      ++count;
    }
    EXPECT_EQ(count, size / 128);
  }
}

}  // namespace
