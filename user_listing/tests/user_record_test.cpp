/*
 * Checks how user records of 460 bytes are decoded and how a file is divided into them. Records
 * are built in memory by the sample helpers; the first tests decode one directly and compare text
 * with its NUL padding, numbers and dates, while the last writes files to a scratch folder and
 * reads them back until no whole record is left.
 */
#include "user_record.h"

#include <gtest/gtest.h>

#include <string>

#include "record_builder.h"
#include "test_support.h"

namespace {

using testing_support::ScratchFolder;
using testing_support::write_file;

std::string text_of(std::span<const unsigned char> field) { return {field.begin(), field.end()}; }

TEST(UserRecord, DecodesEachFieldFromItsOffset) {
  // The two bytes of each number differ, so reading them in the wrong order shows: 0x1234 would
  // come out as 0x3412.
  const sample::User stored{"Mark Hollis", "Portland, OR", "Sysop", "secret",
                            0x1234,        0xBEEF,         0x2468,  0xFEDC};
  // Unread bytes hold 0xEE, so a field taken from the wrong place shows.
  const UserRecord user = decode_user_record(sample::encode_user(stored, 0xEE));
  // Text is compared at the full width of its field: 11 letters and 25 NULs make 36.
  EXPECT_EQ(text_of(user.name), "Mark Hollis" + std::string(25, '\0'));
  EXPECT_EQ(text_of(user.location), "Portland, OR" + std::string(24, '\0'));
  EXPECT_EQ(text_of(user.alias), "Sysop" + std::string(16, '\0'));
  EXPECT_EQ(user.call_count, 0x1234);
  EXPECT_EQ(user.last_call_date, 0xBEEF);
  EXPECT_EQ(user.first_call_date, 0x2468);
  EXPECT_EQ(user.security_level, 0xFEDC);
}

TEST(UserRecord, FullWidthTextKeepsAllItsBytes) {
  // Text as wide as its field leaves no room for a closing NUL, so the width alone must end it.
  const std::string full(36, 'N');
  const UserRecord user = decode_user_record(
      sample::encode_user({.name = full, .location = full, .alias = std::string(21, 'A')}));
  EXPECT_EQ(text_of(user.name), full);
  EXPECT_EQ(text_of(user.location), full);
  EXPECT_EQ(text_of(user.alias), std::string(21, 'A'));
}

TEST(UserRecord, AllZeroRecord) {
  const UserRecord user = decode_user_record(sample::UserBytes{});
  EXPECT_EQ(text_of(user.name), std::string(36, '\0'));
  EXPECT_EQ(user.call_count, 0);
  EXPECT_EQ(user.security_level, 0);
  // A packed year counts from 1980, so zero gives year 80 with month and day 00.
  EXPECT_EQ(report::format_packed_date(user.first_call_date).view(), "00/00/80");
  EXPECT_EQ(report::format_packed_date(user.last_call_date).view(), "00/00/80");
}

TEST(UserFile, OneUserPerWholeRecord) {
  // The sizes lie around record boundaries: 459 gives no user, 460 and 461 one, 920 two, and 69000
  // and 69459 both 150.
  const std::size_t sizes[] = {0, 459, 460, 461, 920, 69000, 69459};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string bytes;
    for (std::size_t i = 0; bytes.size() + 460 <= size; ++i) {
      sample::append_record(bytes, sample::encode_user({.name = "User " + std::to_string(i)}));
    }
    bytes.resize(size, 'x');
    ScratchFolder folder;
    write_file(folder / "user.bbs", bytes);

    auto file = report::DataFile::open(folder / "user.bbs");
    ASSERT_TRUE(file);
    UserRecord user;
    std::size_t count = 0;
    while (read_user_record(*file, user)) {
      // c_str() ends the comparison at the first NUL, leaving out the padding.
      EXPECT_EQ(text_of(user.name).c_str(), "User " + std::to_string(count));
      ++count;
    }
    EXPECT_EQ(count, size / 460);
  }
}

}  // namespace
