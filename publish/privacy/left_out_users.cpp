// Who the published pages leave out.
#include "privacy/left_out_users.h"

#include <span>

#include "data_file_kind.h"

namespace publish {
namespace {

template <const layout::Layout& records>
bool is_left_out(std::span<const unsigned char, records.record_size> user) {
  namespace field = layout::user;
  return (layout::read_flags<field::flags, records>(user) & field::not_in_user_list) != 0 ||
         (layout::read_flags<field::deletion_flags, records>(user) &
          field::deleted_in_either_order) != 0;
}

// A user record of either layout, told by its size.
bool is_left_out(std::span<const unsigned char> user) {
  using layout::user::packed;
  using layout::user::unix_port;
  return user.size() == unix_port.record_size
             ? is_left_out<unix_port>(user.first<unix_port.record_size>())
             : is_left_out<packed>(user.first<packed.record_size>());
}

}  // namespace

// A name a left-out user has is shown for nobody, whichever of the two
// users comes first in the file: the calls under it may be his.
bool ListedUsersLearningNames::shows(std::span<const unsigned char> user) {
  if (is_left_out(user)) {
    learn_names_of_left_out_user(names_.listed, user);
    return false;
  }
  learn_names_of_user(names_.listed, user);
  return true;
}

bool ShownCalls::shows(std::span<const unsigned char> call) {
  return holds_name_of_call(names_.listed, call);
}

void start_learning(UserNames& names) {
  names.listed = NameTable{};
  names.whole = false;
}

}  // namespace publish
