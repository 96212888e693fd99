// What a data file is: which layout of user records its first record's
// length mark names. Every user file of either layout is told, no callers
// log ever is.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "data_file_kind.h"
#include "record_builder.h"

namespace {

using layout::user::packed;
using layout::user::unix_port;

std::span<const unsigned char> bytes_of(const std::string& file) {
  return {reinterpret_cast<const unsigned char*>(file.data()), file.size()};
}

// What the rule looks at: only the first bytes_telling_the_layout.
const layout::Layout* marked(const std::string& file) {
  return layout::user_layout_marked(
      bytes_of(file).first(std::min(file.size(), layout::bytes_telling_the_layout)));
}

TEST(UserFileMark, EveryUserFileIsToldInItsLayout) {
  for (const layout::Layout* records : layout::user::layouts) {
    SCOPED_TRACE(records->record_size);
    std::string file;
    for (int users = 1; users <= 40; ++users) {
      sample::append_user(file, *records, {"Name", "Place", "Alias", "secret"}, 0xEE);
      EXPECT_EQ(marked(file), records) << users;
    }
    // A user file caught part way through its first record is still one,
    // once it holds the mark.
    const std::size_t mark_end = records->offset_of(layout::user::length_mark) + 1;
    EXPECT_EQ(marked(file.substr(0, mark_end)), records);
    EXPECT_EQ(marked(file.substr(0, mark_end - 1)), nullptr);
  }
}

TEST(UserFileMark, TheLayoutIsToldFromTheMarkAlone) {
  const auto at = [](const layout::Layout& records) {
    return records.offset_of(layout::user::length_mark);
  };
  struct Case {
    const char* what;
    std::string file;
    const layout::Layout* expected;
  };
  std::string both(packed.record_size, '\0');
  both[at(packed)] = both[at(unix_port)] = static_cast<char>(layout::user::length_mark_value);
  std::string neither(packed.record_size, '\0');
  neither[at(packed)] = neither[at(unix_port)] = 24;
  std::string only_unix(packed.record_size, '\0');
  only_unix[at(unix_port)] = static_cast<char>(layout::user::length_mark_value);
  const Case cases[] = {
      {"an empty file", "", nullptr},
      {"both marks: read as the BBS itself reads it", both, &packed},
      {"neither", neither, nullptr},
      {"only the Unix port's, in a file of 460 bytes", only_unix, &unix_port},
  };
  for (const Case& c : cases) EXPECT_EQ(marked(c.file), c.expected) << c.what;
}

// Both marks lie in the name of a log's second call: text the BBS writes as
// typed letters, then NULs to the field's end. Every name length and every
// byte a name can hold, in logs of every length up to a whole number of all
// three kinds of record.
TEST(UserFileMark, NoCallersLogIsTakenForAUserFile) {
  constexpr std::size_t every_size = 1722240;  // 13,455 calls, 3,744 and 3,680 user records
  static_assert(every_size % packed.record_size == 0 && every_size % unix_port.record_size == 0 &&
                every_size % layout::caller::record_size == 0);
  for (std::size_t length = 0; length <= layout::caller::name.width; ++length) {
    for (int letter = ' '; letter <= 0xFF; ++letter) {
      if (letter == 0x7F) continue;  // DEL is no letter
      std::string log;
      sample::append_record(log, sample::encode_call({"First Caller", "Place"}, 0xEE));
      sample::append_record(
          log, sample::encode_call({std::string(length, static_cast<char>(letter)), "Place"}));
      ASSERT_EQ(marked(log), nullptr) << "name of " << length << " bytes " << letter;
      for (std::size_t size = 0; size <= log.size(); size += layout::caller::record_size / 4) {
        ASSERT_EQ(marked(log.substr(0, size)), nullptr)
            << "name of " << length << " bytes " << letter << ", file of " << size << " bytes";
      }
    }
  }
  // A log of a whole number of user records of either layout is no user file
  // either.
  std::string long_log;
  while (long_log.size() < every_size) {
    sample::append_record(long_log, sample::encode_call({std::string(36, 'W'), "Place"}));
  }
  EXPECT_EQ(marked(long_log), nullptr);
}

}  // namespace
