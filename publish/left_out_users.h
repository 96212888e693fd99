// File: left_out_users.h
//
// Who the published pages leave out: users who asked the BBS not to be shown
// in its user list, and deleted users (whose records stay in the user file
// until it is packed), and the calls made under their names.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <unordered_set>

#include "platform.h"
#include "record_filter.h"

namespace publish {

// The names and aliases of the users, learnt as the user file is read for
// its page, in the form the BBS compares them: ASCII letters in one case.
struct UserNames {
  std::unordered_set<std::string> left_out;
  std::unordered_set<std::string> listed;
  bool whole = false;  // learnt from a whole reading of the user file
};

// Forgets what an earlier reading of the user file taught.
void start_learning(UserNames& names);

// The users the User Listing shows: every one but those left out. It learns
// every user's names into `names` on the way, so it sees each user record
// once, in the file's order.
class ListedUsersLearningNames final : public report::RecordFilter {
 public:
  explicit ListedUsersLearningNames(UserNames& names) : names_(names) {}
  bool shows(std::span<const unsigned char> user) override;

 private:
  UserNames& names_;
};

// Learns the names from the user file at `path` alone, when its page did not
// read it whole: nothing, or why they cannot be told.
std::optional<std::string> learn_user_names(const report::platform::Path& path, UserNames& names);

// The calls the Callers Log shows: all but those under a name or alias of a
// left-out user that no listed user has too, by the names learnt.
class ShownCalls final : public report::RecordFilter {
 public:
  explicit ShownCalls(const UserNames& names) : names_(names) {}
  bool shows(std::span<const unsigned char> call) override;

 private:
  const UserNames& names_;
};

}  // namespace publish
