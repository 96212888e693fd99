// User files written by the BBS's own code, in both of its layouts, read as
// the programs read them: the layout told by the rule, every field where
// that layout puts it, and no password on the page.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "data_file_kind.h"
#include "test_support.h"
#include "user_listing.h"
#include "user_record.h"

namespace {

using testing_support::read_file;

// A user as the BBS's user list would describe them.
struct StoredUser {
  std::string alias;
  std::string name;
  unsigned security_level;
  std::string city;
  // Dates are kept as MM/DD/YY text, the form date_of makes from a packed date.
  std::string first_call;
  unsigned calls;
  std::string last_call;
  bool hidden;   // not in the user list
  bool deleted;  // deleted, kept until the file is packed
};

// The rows follow the order of the records in both files, since they are compared by index. The
// first two aliases differ only in case, so the exact comparison shows that the stored spelling is
// kept.
const StoredUser stored_users[] = {
    {"Shadow", "Hidden Harry", 30, "123456789012345678901234567890123456", "07/04/21", 3,
     "12/14/26", true, false},
    {"SHADOW", "Open Olivia", 30, "Sunnyvale", "12/13/26", 1, "12/13/26", false, false},
    {"Zed", "Deleted Dora", 30, "Gone", "12/13/26", 1, "12/13/26", false, true},
};

template <std::size_t Width>
std::string text_of(const report::RecordText<Width>& text) {
  // The stored bytes may run on past the text, so the value is cut at the first NUL. Without a
  // NUL, find returns npos and substr keeps the whole field.
  const auto bytes = text.stored();
  std::string value(bytes.begin(), bytes.end());
  return value.substr(0, value.find('\0'));
}

// The day is in bits 0 to 4, the month in bits 5 to 8, and the years since 1980 from bit 9 up. So
// 23950 gives day 14, month 12 and year 1980 + 46, printed as "12/14/26".
std::string date_of(report::PackedDate date) {
  char text[16];
  (void)std::snprintf(text, sizeof text, "%02u/%02u/%02u", (date >> 5) & 15u, date & 31u,
                      (1980u + (date >> 9)) % 100);
  return text;
}

// The layout is a template argument because first<> needs the record size as a constant. A failed
// ASSERT leaves only this function; the calling test goes on.
template <const layout::Layout& records>
void expect_users_as_stored(const std::string& file) {
  const std::span bytes(reinterpret_cast<const unsigned char*>(file.data()), file.size());
  ASSERT_EQ(layout::user_layout_marked(bytes), &records);
  ASSERT_TRUE(layout::holds_whole_records(file.size(), records));
  // Keeps the loop inside both the table and the file: three records of 460 bytes make 1380, and
  // the last slice starts at 920.
  ASSERT_EQ(file.size() / records.record_size, std::size(stored_users));
  for (std::size_t n = 0; n < std::size(stored_users); ++n) {
    SCOPED_TRACE(testing::Message() << "record " << n);
    const auto record =
        bytes.subspan(n * records.record_size).template first<records.record_size>();
    user_listing::UserRecord user;
    user_listing::UserRecord::decode<records>(record, user);
    const StoredUser& expected = stored_users[n];
    EXPECT_EQ(text_of(user.alias), expected.alias);
    EXPECT_EQ(text_of(user.name), expected.name);
    EXPECT_EQ(user.security_level, expected.security_level);
    EXPECT_EQ(text_of(user.location), expected.city);
    EXPECT_EQ(date_of(user.first_call_date), expected.first_call);
    EXPECT_EQ(user.call_count, expected.calls);
    EXPECT_EQ(date_of(user.last_call_date), expected.last_call);
    namespace field = layout::user;
    // Both flags are read from the raw record, not from the decoded user.
    EXPECT_EQ((layout::read_flags<field::flags, records>(record) & field::not_in_user_list) != 0,
              expected.hidden);
    EXPECT_EQ((layout::read_flags<field::deletion_flags, records>(record) & field::deleted) != 0,
              expected.deleted);
  }
}

TEST(BbsWrittenUsers, ReadAsTheBbsStoredThemInEitherLayout) {
  {
    SCOPED_TRACE("DOS, OS/2 and Windows layout");
    expect_users_as_stored<layout::user::packed>(read_file(BBS_WRITTEN "/user-460.bbs"));
  }
  {
    SCOPED_TRACE("Unix port's layout");
    expect_users_as_stored<layout::user::unix_port>(read_file(BBS_WRITTEN "/user-468.bbs"));
  }
}

TEST(BbsWrittenUsers, BothLayoutsGiveTheSamePageAndNoPassword) {
  std::string pages[2];
  const char* files[] = {BBS_WRITTEN "/user-460.bbs", BBS_WRITTEN "/user-468.bbs"};
  for (int i = 0; i < 2; ++i) {
    auto users = report::DataFile::open(files[i]).file;
    ASSERT_TRUE(users);
    const layout::Layout* marked =
        layout::user_layout_marked(users->first_bytes(layout::bytes_telling_the_layout));
    ASSERT_NE(marked, nullptr);
    // The two pages are rendered one after the other, so their stamps may differ and must be
    // masked before the pages are compared.
    pages[i] = testing_support::mask_stamp(testing_support::render([&](report::PageWriter& page) {
      user_listing::write_page(*users, page, marked->record_size);
    }));
    EXPECT_EQ(pages[i].find("secret"), std::string::npos) << files[i];
    // Without this, two pages that both lacked the users would still compare equal below.
    EXPECT_NE(pages[i].find("Hidden Harry"), std::string::npos) << "the listing shows every record";
  }
  EXPECT_EQ(pages[0], pages[1]);
}

}  // namespace
