// File: left_out_users.h
//
// Who the published pages leave out: users who asked the BBS not to be shown
// in its user list, and deleted users (whose records stay in the user file
// until it is packed); and every call but those of the users listed.
#pragma once

#include <span>

#include "privacy/name_table.h"
#include "record_filter.h"

namespace publish {

// The names and aliases of the users the User Listing shows, learnt as the
// user file is read for it, and those of the users left out, held as such:
// a name a left-out user has too is no listed user's.
struct UserNames {
  NameTable listed;
  bool whole = false;  // learnt from a whole, settled reading of the user file
};

// Forgets what an earlier reading of the user file taught.
void start_learning(UserNames& names);

// The users the User Listing shows: every one but those left out. It learns
// the users' names into `names` on the way, so it sees each user record
// once, in the file's order.
class ListedUsersLearningNames final : public report::RecordFilter {
 public:
  explicit ListedUsersLearningNames(UserNames& names) : names_(names) {}
  bool shows(std::span<const unsigned char> user) override;

 private:
  UserNames& names_;
};

// The calls the Callers Log shows: those under the name or alias of a user
// the User Listing shows that no user left out has, by the names learnt. A
// caller who is no user, or whose record was removed, or who is left out,
// is not shown, nor is a listed user under a name a left-out user shares.
class ShownCalls final : public report::RecordFilter {
 public:
  explicit ShownCalls(const UserNames& names) : names_(names) {}
  bool shows(std::span<const unsigned char> call) override;

 private:
  const UserNames& names_;
};

}  // namespace publish
