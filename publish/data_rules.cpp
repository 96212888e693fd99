// What a data file must be to make a page from.
#include "data_rules.h"

#include "data_file_kind.h"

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

std::string holds(const DataLook& look) {
  return look.path + " holds " + std::to_string(look.state.size) + " bytes";
}

std::string user_records(std::size_t size) { return std::to_string(size) + "-byte user records"; }

const layout::Layout* marked_layout(const DataLook& look) {
  return layout::user_layout_marked(look.data.first_bytes(layout::bytes_telling_the_layout));
}

DataCheck check_user_file(const DataLook& look) {
  using layout::user::packed;
  using layout::user::unix_port;
  if (look.state.size == 0) return refused(look.path + " holds no users");
  const layout::Layout* marked = marked_layout(look);
  if (marked == nullptr && look.state.size < packed.record_size) {
    return refused(holds(look) + ", less than one user record (" +
                   std::to_string(packed.record_size) + " or " +
                   std::to_string(unix_port.record_size) + " bytes)");
  }
  if (marked == nullptr) {
    const std::string swapped = other_file(look) == OtherFile::user_file
                                    ? ", and the callers log given is a user file (were the two "
                                      "files given the wrong way round?)"
                                    : "";
    return refused(look.path + " is not a user file of this BBS: its first record carries the " +
                   "length mark " + std::to_string(layout::user::length_mark_value) +
                   " neither at byte " +
                   std::to_string(packed.offset_of(layout::user::length_mark)) + " (" +
                   user_records(packed.record_size) + ") nor at byte " +
                   std::to_string(unix_port.offset_of(layout::user::length_mark)) + " (" +
                   user_records(unix_port.record_size) + ")" + swapped);
  }
  if (!layout::holds_whole_records(look.state.size, *marked)) {
    return refused(holds(look) + ", not a whole number of " + user_records(marked->record_size));
  }
  return {marked, std::nullopt};
}

DataCheck check_callers_log(const DataLook& look) {
  const layout::MarkRun run =
      layout::user_marks_run_in(look.data.first_bytes(layout::head_looked_at));
  if (marked_layout(look) != nullptr || run.records != nullptr) {
    std::string mix_up;
    switch (other_file(look)) {
      case OtherFile::same_file:
        mix_up = " (the user file was given twice)";
        break;
      case OtherFile::user_file:
        mix_up = " (both files given are user files)";
        break;
      case OtherFile::unknown:
        mix_up = " (were the two files given the wrong way round?)";
        break;
    }
    return refused((run.records != nullptr && marked_layout(look) == nullptr
                        ? user_marks_said(look.path, run)
                        : look.path + " is a user file, not a callers log") +
                   mix_up);
  }
  if (!layout::holds_whole_records(look.state.size, layout::caller::records)) {
    return refused(holds(look) + ", not a whole number of " +
                   std::to_string(layout::caller::records.record_size) + "-byte " +
                   callers_log_rule.record_noun);
  }
  return {&layout::caller::records, std::nullopt};
}

}  // namespace

const DataRule user_file_rule{"user records", check_user_file, true, false};
const DataRule callers_log_rule{"calls", check_callers_log, false, true};

std::string user_marks_said(const std::string& path, const layout::MarkRun& run) {
  std::string places;
  for (unsigned mark = 0; mark < layout::marks_in_a_run; ++mark) {
    places += (mark == 0                            ? ""
               : mark + 1 == layout::marks_in_a_run ? " and "
                                                    : ", ") +
              std::to_string(run.first_mark_at + mark * run.records->record_size);
  }
  return path + " is a user file, not a callers log: " + std::to_string(layout::marks_in_a_run) +
         " of its " + user_records(run.records->record_size) + " in a row carry the length mark " +
         std::to_string(layout::user::length_mark_value) + " (at bytes " + places + ")";
}

}  // namespace publish
