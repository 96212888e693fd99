// Telling a user file from a callers log by the length mark the BBS writes
// into every user record: every user file is told, no callers log ever is.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "record_builder.h"
#include "user_layout.h"

namespace {

std::span<const unsigned char> bytes_of(const std::string& file) {
  return {reinterpret_cast<const unsigned char*>(file.data()), file.size()};
}

TEST(UserFileMark, EveryUserFileOfAWholeRecordIsTold) {
  std::string file;
  for (int users = 1; users <= 40; ++users) {
    sample::append_record(file, sample::encode_user({"Name", "Place", "Alias", "secret"}, 0xEE));
    EXPECT_TRUE(layout::user::starts_as_user_file(bytes_of(file))) << users;
  }
  // Less than one record is no user file the BBS would start with.
  const std::string part = file.substr(0, layout::user::record_size - 1);
  EXPECT_FALSE(layout::user::starts_as_user_file(bytes_of(part)));
  EXPECT_FALSE(layout::user::starts_as_user_file({}));
}

// The mark's byte lies in the name of a log's second call: text the BBS
// writes as typed letters, then NULs to the field's end. Every name length
// and every byte a name can hold, in logs of every length up to a whole
// number of both kinds of record.
TEST(UserFileMark, NoCallersLogIsTakenForAUserFile) {
  constexpr std::size_t both_sizes = 14720;  // 115 calls, 32 user records
  static_assert(both_sizes % layout::user::record_size == 0 &&
                both_sizes % layout::caller::record_size == 0);
  for (std::size_t length = 0; length <= layout::caller::name.width; ++length) {
    for (int letter = ' '; letter <= 0xFF; ++letter) {
      if (letter == 0x7F) continue;  // DEL is no letter
      std::string log;
      sample::append_record(log, sample::encode_call({"First Caller", "Place"}, 0xEE));
      sample::append_record(
          log, sample::encode_call({std::string(length, static_cast<char>(letter)), "Place"}));
      while (log.size() < both_sizes) {
        sample::append_record(log, sample::encode_call({"Caller", "Place"}));
      }
      for (std::size_t size = 0; size <= log.size(); size += layout::caller::record_size / 4) {
        ASSERT_FALSE(layout::user::starts_as_user_file(bytes_of(log).first(size)))
            << "name of " << length << " bytes " << letter << ", file of " << size << " bytes";
      }
    }
  }
}

}  // namespace
