// Which calls the Callers Log shows, by the users of the user file read
// before it: only calls under a name or alias of a listed user that no user
// left out (hidden from the user list, or deleted) has as name or alias, the
// names compared with ASCII letters in either case.
#include "privacy/left_out_users.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "record_builder.h"

namespace {

using namespace std::string_literals;
using layout::user::deleted;
using layout::user::not_in_user_list;

sample::User listed(std::string name, std::string alias) {
  return {.name = std::move(name), .location = "Listedville", .alias = std::move(alias)};
}
sample::User hidden(std::string name, std::string alias) {
  return {.name = std::move(name),
          .location = "Hiddenville",
          .alias = std::move(alias),
          .flags = not_in_user_list};
}
sample::User deleted_user(std::string name, std::string alias) {
  return {.name = std::move(name),
          .location = "Deletedville",
          .alias = std::move(alias),
          .deletion_flags = deleted};
}

struct Call {
  std::string name;
  bool shown;
};

struct Case {
  const char* why;
  std::vector<sample::User> users;
  std::vector<Call> calls;
};

const std::string long_name = "Bartholomew A Fitzwilliam-Montgomery";  // fills its field

const Case cases[] = {
    {"a hidden user's name is a listed user's alias",
     {listed("Ann Listed", "Annie"), hidden("Annie", "Hider")},
     {{"Annie", false}, {"aNNIE", false}, {"Ann Listed", true}, {"Hider", false}}},
    {"a hidden user's alias is a listed user's name",
     {listed("Bob Listed", "Bob"), hidden("Hugo Hidden", "BOB LISTED")},
     {{"Bob Listed", false}, {"bob listed", false}, {"Bob", true}, {"Hugo Hidden", false}}},
    {"a deleted user's name is a listed user's alias",
     {listed("Carl Listed", "Carl"), deleted_user("cARL", "Dora")},
     {{"Carl", false}, {"CARL", false}, {"Carl Listed", true}, {"Dora", false}}},
    {"a deleted user's alias is a listed user's name",
     {listed("Dan Listed", "Danny"), deleted_user("Dora Deleted", "dan listed")},
     {{"Dan Listed", false}, {"DAN LISTED", false}, {"Danny", true}}},
    {"a hidden user with a listed user's name and alias, in capitals",
     {listed("Eve Same", "Evie"), hidden("EVE SAME", "EVIE")},
     {{"Eve Same", false}, {"Evie", false}}},
    {"a name two listed users share stays shown",
     {listed("Fay One", "Twin"), listed("Gus Two", "tWIN")},
     {{"Twin", true}, {"TWIN", true}, {"Fay One", true}, {"Gus Two", true}}},
    {"a name two listed users and a hidden one share is shown for neither",
     {listed("Hal One", "Crowd"), hidden("Ivy Hidden", "CROWD"), listed("Jay Two", "crowd")},
     {{"Crowd", false}, {"Hal One", true}, {"Jay Two", true}}},
    {"an empty alias never matches, nor bars a name",
     {listed("Kim Listed", ""), hidden("Lou Hidden", ""), deleted_user("Max Deleted", "")},
     {{"Kim Listed", true}, {"", false}, {"Lou Hidden", false}, {"Max Deleted", false}}},
    {"a left-out user's name with bytes after its NUL",
     {listed("Ned Listed", "Ned"), hidden("Ned\0Garbage"s, "Other")},
     {{"Ned", false}, {"Ned\0Else"s, false}, {"Ned Listed", true}}},
    {"a name filling its field",
     {listed(long_name, "Barty"), deleted_user("BARTHOLOMEW A FITZWILLIAM-MONTGOMERY", "")},
     {{long_name, false}, {"Barty", true}}},
    {"left-out names a byte short of a listed one, or sharing its first sixteen bytes",
     {listed(long_name, "Barty"), hidden(long_name.substr(0, 35), ""),
      listed("Alexander Thompson", "Alex"), deleted_user("Alexander Thompkins", "Barty!")},
     {{long_name, true},
      {long_name.substr(0, 35), false},
      {"Barty", true},
      {"Alexander Thompson", true},
      {"Alexander Thompkins", false}}},
    {"a left-out user whose names no listed user has bars nothing",
     {listed("Pat Listed", "Pat"), hidden("Pat Listed Too", "Patty")},
     {{"Pat Listed", true}, {"PAT", true}, {"Patty", false}}},
};

bool is_left_out(const sample::User& user) { return user.flags != 0 || user.deletion_flags != 0; }

// Each case in the file's order and the other way round, so that a left-out
// user comes both before and after the listed user he shares a name with.
TEST(ShownCalls, ACallIsShownOnlyUnderANameOfAListedUserThatNoLeftOutUserHas) {
  for (const layout::Layout* records : layout::user::layouts) {
    for (const Case& c : cases) {
      for (const bool reversed : {false, true}) {
        SCOPED_TRACE(testing::Message() << records->record_size << "-byte user records: " << c.why
                                        << (reversed ? ", the users the other way round" : ""));
        std::vector<sample::User> users = c.users;
        if (reversed) std::reverse(users.begin(), users.end());
        publish::UserNames names;
        publish::start_learning(names);
        publish::ListedUsersLearningNames listed_users(names);
        for (const sample::User& user : users) {
          std::string record;
          sample::append_user(record, *records, user);
          EXPECT_EQ(listed_users.shows(
                        {reinterpret_cast<const unsigned char*>(record.data()), record.size()}),
                    !is_left_out(user))
              << user.name;
        }
        publish::ShownCalls shown_calls(names);
        for (const Call& call : c.calls) {
          EXPECT_EQ(shown_calls.shows(sample::encode_call({call.name, "Somewhere"})), call.shown)
              << testing::PrintToString(call.name);
        }
      }
    }
  }
}

// A reading started over forgets the names a left-out user barred.
TEST(ShownCalls, AReadingStartedOverForgetsTheLeftOutUsers) {
  publish::UserNames names;
  publish::ListedUsersLearningNames listed_users(names);
  publish::ShownCalls shown_calls(names);
  const auto call = sample::encode_call({"Annie"});
  publish::start_learning(names);
  for (const sample::User& user : {listed("Ann Listed", "Annie"), hidden("Annie", "")}) {
    listed_users.shows(sample::encode_user(user));
  }
  EXPECT_FALSE(shown_calls.shows(call));
  publish::start_learning(names);
  listed_users.shows(sample::encode_user(listed("Ann Listed", "Annie")));
  EXPECT_TRUE(shown_calls.shows(call));
}

}  // namespace
