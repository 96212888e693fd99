// What a data file must be to make a page from.
#include "reading/data_rules.h"

#include "data_file_kind.h"
#include "messages.h"

namespace publish {
namespace {

// What the run's other data file is, to tell a mix-up of the two.
enum class OtherFile {
  unknown,    // not a user file, or not read: it cannot be opened, or is no regular file
  user_file,  // a user file of either layout, by its head
  same_file,  // the very file the page is being made from
};

// What the other data file of `look` is. A pipe is not read from: its bytes
// are another reader's.
OtherFile other_file(const DataLook& look) {
  report::OpenedDataFile opened =
      report::DataFile::open(look.other_path, report::platform::PipeWait::never);
  if (!opened.file || !opened.file->state().regular) return OtherFile::unknown;
  if (report::platform::same_file(opened.file->identity(), look.data.identity())) {
    return OtherFile::same_file;
  }
  return layout::user_file_by_head(opened.file->first_bytes(layout::head_looked_at))
             ? OtherFile::user_file
             : OtherFile::unknown;
}

DataCheck refused(std::string problem) { return {nullptr, std::move(problem)}; }

const layout::Layout* marked_layout(const DataLook& look) {
  return layout::user_layout_marked(look.data.first_bytes(layout::bytes_telling_the_layout));
}

DataCheck check_user_file(const DataLook& look) {
  if (look.state.size == 0) return refused(message::holds_no_users(look.path));
  const layout::Layout* marked = marked_layout(look);
  if (marked == nullptr && look.state.size < layout::user::packed.record_size) {
    return refused(message::less_than_one_user_record(look.path, look.state.size));
  }
  if (marked == nullptr) {
    return refused(message::not_a_user_file(look.path, other_file(look) == OtherFile::user_file));
  }
  if (!layout::holds_whole_records(look.state.size, *marked)) {
    return refused(message::not_whole_records(look.path, look.state.size, marked->record_size,
                                              user_file_rule.record_noun));
  }
  return {marked, std::nullopt};
}

message::MixUp mix_up_of(const DataLook& look) {
  switch (other_file(look)) {
    case OtherFile::same_file:
      return message::MixUp::user_file_twice;
    case OtherFile::user_file:
      return message::MixUp::both_user_files;
    case OtherFile::unknown:
      break;
  }
  return message::MixUp::wrong_way_round;
}

DataCheck check_callers_log(const DataLook& look) {
  const layout::MarkRun run =
      layout::user_marks_run_in(look.data.first_bytes(layout::head_looked_at));
  if (marked_layout(look) == nullptr && run.records != nullptr) {
    return refused(message::user_marks_in_a_log(look.path, run, mix_up_of(look)));
  }
  if (marked_layout(look) != nullptr) {
    return refused(message::user_file_not_a_log(look.path, mix_up_of(look)));
  }
  if (!layout::holds_whole_records(look.state.size, layout::caller::records)) {
    return refused(message::not_whole_records(look.path, look.state.size,
                                              layout::caller::records.record_size,
                                              callers_log_rule.record_noun));
  }
  return {&layout::caller::records, std::nullopt};
}

}  // namespace

const DataRule user_file_rule{"user records", check_user_file, true, false};
const DataRule callers_log_rule{"calls", check_callers_log, false, true};

}  // namespace publish
