// Who the published pages leave out.
#include "left_out_users.h"

#include <span>

#include "data_file.h"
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

bool ListedUsersLearningNames::shows(std::span<const unsigned char> user) {
  if (is_left_out(user)) return false;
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

std::optional<std::string> learn_user_names(const report::platform::Path& path, UserNames& names) {
  start_learning(names);
  const std::string printable = report::platform::printable(path);
  // Read a second time, so a pipe, read once already, is not waited for.
  report::OpenedDataFile opened = report::DataFile::open(path, report::platform::PipeWait::never);
  if (!opened.file) {
    return "cannot open " + printable + ": " + report::platform::error_text(opened.error);
  }
  report::DataFile& users = *opened.file;
  const report::platform::FileState state = users.state();
  if (!state.regular) return printable + " is not a regular file";
  const layout::Layout* marked =
      layout::user_layout_marked(users.first_bytes(layout::bytes_telling_the_layout));
  if (state.size > 0 && (marked == nullptr || !layout::holds_whole_records(state.size, *marked))) {
    return printable + " is not a user file";
  }
  const std::size_t record_size =
      layout::user_layout_read_as(users.first_bytes(layout::bytes_telling_the_layout)).record_size;
  ListedUsersLearningNames learn(names);
  for (auto user = users.next_record(record_size); !user.empty();
       user = users.next_record(record_size)) {
    (void)learn.shows(user);
  }
  if (users.read_failed()) {
    return "cannot read " + printable + ": " + report::platform::error_text(users.read_error());
  }
  names.whole = true;
  return std::nullopt;
}

}  // namespace publish
