// The names learnt from user records and looked up in call records where
// they lie: a name is its bytes up to the first NUL or the field's end,
// ASCII letters in either case, every other byte as it is.
#include "privacy/name_table.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "record_builder.h"

namespace {

using namespace std::string_literals;

struct Names {
  std::string name;
  std::string alias;
};

// Users with awkward names: fields filled to their ends, bytes from 0x80 up,
// bytes after a name's NUL, names sharing their first sixteen bytes.
const std::vector<Names> users = {
    {"Bartholomew A Fitzwilliam-Montgomery", "Barty"},  // the name fills its field
    {"J\x81rgen M\x81ller", std::string(21, 'Z')},      // the alias fills its field
    {"Ann\0Garbage"s, ""},                              // bytes after the name's NUL
    {"Alexander Thompson", "Alexander Thompkins"},
    {"At@Home [x]", "Caf\x82"},
    {"Dot`Com{x", ""},
    {"Gr\xC1"
     "ce",
     "Eight ch"},  // one whole word
    {"Sixteen chars ok", "Seventeen chars!!"},
};

struct Case {
  std::string call;
  bool held;
  const char* why;
};

const Case cases[] = {
    {"Bartholomew A Fitzwilliam-Montgomery", true, "a name filling its whole field"},
    {"BARTHOLOMEW A FITZWILLIAM-MONTGOMERY", true, "the same in capitals"},
    {"Bartholomew A Fitzwilliam-Montgomer", false, "one byte short of it"},
    {"Barty", true, "an alias"},
    {"J\x81rgen M\x81ller", true, "bytes from 0x80 up"},
    {"j\x81RGEN m\x81LLER", true, "ASCII letters in another case among them"},
    {"J\x9A"
     "rgen M\x81ller",
     false, "a capital beyond ASCII is another byte"},
    {std::string(21, 'Z'), true, "an alias filling its field"},
    {std::string(21, 'z'), true, "the same in small letters"},
    {std::string(20, 'Z'), false, "a byte shorter"},
    {std::string(22, 'Z'), false, "a byte longer"},
    {"Ann", true, "a name with bytes after its NUL in the user record"},
    {"Ann\0Other"s, true, "a call's name with bytes after its NUL"},
    {"Ann\0Garbage"s, true, "the same bytes after the NUL"},
    {"AnnGarbage", false, "no NUL between"},
    {"An\0n"s, false, "a NUL sooner"},
    {"Alexander Thompson", true, "a name longer than sixteen bytes"},
    {"ALEXANDER THOMPKINS", true, "another sharing its first sixteen bytes"},
    {"Alexander Thompsen", false, "a third sharing them"},
    {"Alexander Thomps", false, "the sixteen bytes alone"},
    {"at@home [X]", true, "letters folded, other bytes kept"},
    {"At`Home {x}", false, "'@' '`' and '[' '{' differ in the case bit but are no letters"},
    {"DOT@COM[X", false, "nor are '`' '@' and '{' '['"},
    {"dot`com{X", true, "letters folded, other bytes kept"},
    {"CAF\x82", true, "an ASCII letter folded beside a byte from 0x80 up"},
    {"Caf\x90", false, "E acute is another byte than e acute"},
    {"Caf\x02", false, "a byte with its top bit clear"},
    {"GR\xC1"
     "CE",
     true, "a byte from 0x80 up kept"},
    {"gr\xE1"
     "ce",
     false, "0xC1 and 0xE1 differ in the case bit but are no letters"},
    {"eight CH", true, "a name of one whole word"},
    {"Eight c", false, "a byte shorter"},
    {"Eight chr", false, "a byte longer"},
    {"SIXTEEN CHARS OK", true, "a name of two whole words"},
    {"Sixteen chars ok!", false, "a byte longer"},
    {"Seventeen chars!!", true, "an alias a byte into the third word"},
    {"", false, "no name"},
    {"\0Ann"s, false, "no name, bytes after its NUL"},
};

TEST(NameTable, ACallsNameIsHeldExactlyWhenItIsALearntName) {
  for (const layout::Layout* records : layout::user::layouts) {
    publish::NameTable table;
    for (const Names& user : users) {
      std::string record;
      sample::append_user(record, *records, {user.name, "Somewhere", user.alias});
      publish::learn_names_of_user(
          table, {reinterpret_cast<const unsigned char*>(record.data()), record.size()});
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << records->record_size << "-byte user records: " << c.why);
      const auto call = sample::encode_call({c.call, "Somewhere"});
      EXPECT_EQ(publish::holds_name_of_call(table, call), c.held);
    }
  }
}

// The table grows as it learns: every name learnt is found after it grew,
// and no other, though thousands share all their words but one.
TEST(NameTable, EveryNameIsFoundAfterTheTableGrew) {
  publish::NameTable table;
  constexpr int count = 3000;
  // Five digits after each: in the second word, the third, the fourth, and
  // the fifth of a name filling its field.
  const std::string alias = "Alias ";
  const std::string numbered_alias = "Alias number is ";
  const std::string member = "Member of this BBS, no. ";
  const std::string long_name = "A member of this board, number ";
  // Even numbers learnt, odd ones not.
  const auto number = [](int at) { return std::to_string(20000 + at); };
  for (int user = 0; user < count; ++user) {
    const std::string learnt = number(2 * user);
    publish::learn_names_of_user(table, sample::encode_user({member + learnt, "", alias + learnt}));
    publish::learn_names_of_user(
        table, sample::encode_user({long_name + learnt, "", numbered_alias + learnt}));
  }
  EXPECT_GT(table.slots.size(), publish::NameTable::first_size);
  const auto held = [&](const std::string& name) {
    return publish::holds_name_of_call(table, sample::encode_call({name}));
  };
  for (int user = 0; user < count; ++user) {
    SCOPED_TRACE(user);
    for (const std::string& name : {alias, numbered_alias, member, long_name}) {
      EXPECT_TRUE(held(name + number(2 * user)));
      EXPECT_FALSE(held(name + number(2 * user + 1)));
    }
    EXPECT_TRUE(held("MEMBER OF THIS BBS, NO. " + number(2 * user)));
  }
}

// A name a left-out user has is held as no call's, whether he came before
// the listed user who has it too or after, and stays so as the table grows;
// so are the names only left-out users have. Every third user's names are a
// left-out user's too.
TEST(NameTable, ALeftOutUsersNameIsNoCallsAfterTheTableGrew) {
  publish::NameTable table;
  constexpr int count = 3000;
  const auto number = [](int at) { return std::to_string(10000 + at); };
  const auto user = [&](int at) {
    return sample::encode_user({"Member no. " + number(at), "", "Alias " + number(at)});
  };
  for (int at = 0; at < count; ++at) {
    const bool left_out_too = at % 3 == 0;
    if (left_out_too && at % 2 == 0) publish::learn_names_of_left_out_user(table, user(at));
    publish::learn_names_of_user(table, user(at));
    if (left_out_too && at % 2 == 1) publish::learn_names_of_left_out_user(table, user(at));
    publish::learn_names_of_left_out_user(table,
                                          sample::encode_user({"Left out no. " + number(at)}));
  }
  EXPECT_GT(table.slots.size(), publish::NameTable::first_size);
  const auto held = [&](const std::string& name) {
    return publish::holds_name_of_call(table, sample::encode_call({name}));
  };
  for (int at = 0; at < count; ++at) {
    SCOPED_TRACE(at);
    EXPECT_EQ(held("MEMBER NO. " + number(at)), at % 3 != 0);
    EXPECT_EQ(held("alias " + number(at)), at % 3 != 0);
    EXPECT_FALSE(held("Left out no. " + number(at)));
  }
}

}  // namespace
