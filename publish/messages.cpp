// Every message a run says.
#include "messages.h"

#include "user_layout.h"

namespace publish::message {
namespace {

std::string because(ErrorCode error) { return ": " + report::platform::error_text(error); }

std::string text(std::string_view view) { return std::string(view); }

std::string holds(std::string_view path, unsigned long long size) {
  return text(path) + " holds " + std::to_string(size) + " bytes";
}

std::string user_records(std::size_t size) { return std::to_string(size) + "-byte user records"; }

std::string said_as_mix_up(MixUp mix_up) {
  switch (mix_up) {
    case MixUp::user_file_twice:
      return " (the user file was given twice)";
    case MixUp::both_user_files:
      return " (both files given are user files)";
    case MixUp::wrong_way_round:
      break;
  }
  return " (were the two files given the wrong way round?)";
}

}  // namespace

std::string said_as_wait(std::chrono::milliseconds wait) {
  using std::chrono::milliseconds;
  using std::chrono::minutes;
  using std::chrono::seconds;
  if (wait.count() > 0 && wait % minutes(1) == milliseconds(0)) {
    return std::to_string(std::chrono::duration_cast<minutes>(wait).count()) + " minutes";
  }
  if (wait.count() > 0 && wait % seconds(1) == milliseconds(0)) {
    return std::to_string(std::chrono::duration_cast<seconds>(wait).count()) + " seconds";
  }
  return std::to_string(wait.count()) + " milliseconds";
}

std::string kept_or_not(std::string_view page_name, bool yesterdays_there) {
  return text(page_name) + (yesterdays_there ? " kept" : " not published");
}

std::string with_page_kept(std::string_view reason, std::string_view page_name,
                           bool yesterdays_there) {
  return text(reason) + "; " + kept_or_not(page_name, yesterdays_there);
}

std::string cannot_open_web_folder(std::string_view folder, ErrorCode error) {
  return "cannot open web folder " + text(folder) + because(error) + "; nothing published";
}

std::string another_run_publishing(std::string_view folder, std::chrono::milliseconds waited,
                                   std::string_view lock_file, long long holder) {
  std::string said =
      "another run has been publishing into " + text(folder) + " for " + said_as_wait(waited);
  if (!lock_file.empty()) {
    said += " (" + text(lock_file) + " is held" +
            (holder > 0 ? " by process " + std::to_string(holder) : std::string()) + ")";
  }
  return said;
}

std::string cannot_lock_web_folder(std::string_view folder, std::string_view lock_file,
                                   ErrorCode error) {
  return "cannot lock web folder " + text(folder) +
         (lock_file.empty() ? std::string() : " with " + text(lock_file)) + because(error);
}

std::string cannot_open(std::string_view path, ErrorCode error) {
  return "cannot open " + text(path) + because(error);
}

std::string cannot_read(std::string_view path, ErrorCode error) {
  return "cannot read " + text(path) + because(error);
}

std::string cannot_read_again(std::string_view path, ErrorCode error) {
  return "cannot read " + text(path) + " again" + because(error);
}

std::string cannot_take_last(std::string_view record_noun, std::string_view path, ErrorCode error) {
  return "cannot take the last " + text(record_noun) + " of " + text(path) + because(error);
}

std::string cannot_read_back_last(std::string_view record_noun, std::string_view path,
                                  ErrorCode error) {
  return "cannot read back the last " + text(record_noun) + " of " + text(path) + because(error);
}

std::string is_the_page_itself(std::string_view path, std::string_view page_path) {
  return text(path) + " is " + text(page_path) + " itself";
}

std::string not_a_regular_file(std::string_view path) {
  return text(path) + " is not a regular file";
}

std::string made_by_the_system(std::string_view path) {
  return text(path) +
         " is made by the system as it is read, as the files of /proc and /sys are: its size "
         "says nothing of what it holds, and no whole version of it can be told";
}

std::string holds_more_than_its_size(std::string_view path, unsigned long long size) {
  return text(path) + " holds more than its size says (" + std::to_string(size) +
         " bytes): no whole version of it can be told";
}

std::string ended_short(std::string_view path, unsigned long long ended_at,
                        unsigned long long size) {
  return text(path) + " ended after " + std::to_string(ended_at) + " bytes, short of the " +
         std::to_string(size) + " its size says, though it did not change";
}

std::string kept_changing(std::string_view path, std::chrono::milliseconds settle_time,
                          std::chrono::milliseconds waited) {
  return text(path) + " kept changing: it was never left alone for " + said_as_wait(settle_time) +
         " within " + said_as_wait(waited);
}

std::string holds_no_users(std::string_view path) { return text(path) + " holds no users"; }

std::string less_than_one_user_record(std::string_view path, unsigned long long size) {
  using layout::user::packed;
  using layout::user::unix_port;
  return holds(path, size) + ", less than one user record (" + std::to_string(packed.record_size) +
         " or " + std::to_string(unix_port.record_size) + " bytes)";
}

std::string not_a_user_file(std::string_view path, bool log_is_a_user_file) {
  using layout::user::packed;
  using layout::user::unix_port;
  return text(path) + " is not a user file of this BBS: its first record carries the " +
         "length mark " + std::to_string(layout::user::length_mark_value) + " neither at byte " +
         std::to_string(packed.offset_of(layout::user::length_mark)) + " (" +
         user_records(packed.record_size) + ") nor at byte " +
         std::to_string(unix_port.offset_of(layout::user::length_mark)) + " (" +
         user_records(unix_port.record_size) + ")" +
         (log_is_a_user_file ? ", and the callers log given is a user file (were the two files "
                               "given the wrong way round?)"
                             : "");
}

std::string not_whole_records(std::string_view path, unsigned long long size,
                              std::size_t record_size, std::string_view record_noun) {
  return holds(path, size) + ", not a whole number of " + std::to_string(record_size) + "-byte " +
         text(record_noun);
}

std::string not_wholly_a_user_file(std::string_view path, unsigned long long unmarked,
                                   std::size_t record_size) {
  return text(path) +
         " is not wholly a user file of this BBS: the length mark its first record carries is "
         "missing from " +
         std::to_string(unmarked) + " of its " + std::to_string(record_size) + "-byte records";
}

std::string user_file_not_a_log(std::string_view path, MixUp mix_up) {
  return text(path) + " is a user file, not a callers log" + said_as_mix_up(mix_up);
}

std::string user_marks_in_a_log(std::string_view path, const layout::MarkRun& run) {
  std::string places;
  for (unsigned mark = 0; mark < layout::marks_in_a_run; ++mark) {
    places += (mark == 0                            ? ""
               : mark + 1 == layout::marks_in_a_run ? " and "
                                                    : ", ") +
              std::to_string(run.first_mark_at + mark * run.records->record_size);
  }
  return text(path) +
         " is a user file, not a callers log: " + std::to_string(layout::marks_in_a_run) +
         " of its " + user_records(run.records->record_size) + " in a row carry the length mark " +
         std::to_string(layout::user::length_mark_value) + " (at bytes " + places + ")";
}

std::string user_marks_in_a_log(std::string_view path, const layout::MarkRun& run, MixUp mix_up) {
  return user_marks_in_a_log(path, run) + said_as_mix_up(mix_up);
}

std::string cannot_create_new_page(std::string_view folder, ErrorCode error) {
  return "cannot create a new page in " + text(folder) + because(error);
}

std::string cannot_write(std::string_view path, ErrorCode error) {
  return "cannot write " + text(path) + because(error);
}

std::string new_page_moved(std::string_view new_page_path) {
  return "the new page " + text(new_page_path) + " was moved or replaced by another process";
}

std::string cannot_replace(std::string_view page_path, ErrorCode error) {
  return "cannot replace " + text(page_path) + because(error);
}

std::string replaced_as_published(std::string_view page_path) {
  return text(page_path) + " was replaced by another process as it was published";
}

std::string of_another_account(std::string_view path, std::string_view kind, std::string_view whose,
                               std::string_view page_name) {
  return text(path) + " is " + text(kind) + " of " + text(whose) +
         ", not of this account or root: left as it is; " + text(page_name) + " not published";
}

std::string without_the_listing(std::string_view page_name, std::string_view listing_name,
                                std::string_view why) {
  return text(page_name) + " shows only the calls of the users on " + text(listing_name) +
         ", which was not published (" + text(why) + ")";
}

std::string made_with_the_listings(std::string_view page_name) {
  return text(page_name) + " is made with the pages before it, and not all of them were published";
}

std::string cannot_open_system_folder(std::string_view folder, ErrorCode error) {
  return "cannot open the system folder " + text(folder) + because(error) +
         "; the front page says nothing of the nodes";
}

std::string not_one_user_record(std::string_view path, unsigned long long size,
                                std::size_t record_size, std::size_t other_record_size) {
  return holds(path, size) + ", not one user record of " + std::to_string(record_size) + " or " +
         std::to_string(other_record_size) + " bytes";
}

std::string not_node_statistics(std::string_view path, unsigned long long size,
                                std::size_t file_size, std::size_t other_file_size) {
  return holds(path, size) + ", not a node's statistics of " + std::to_string(file_size) + " or " +
         std::to_string(other_file_size) + " bytes";
}

std::string not_of_version(std::string_view path, unsigned version, unsigned wanted) {
  return text(path) + " is of version " + std::to_string(version) + ", not " +
         std::to_string(wanted);
}

std::string node_left_out(std::string_view reason, unsigned task) {
  return text(reason) + "; node " + std::to_string(task) + " left out of who is on line";
}

std::string node_caller_unnamed(std::string_view reason, unsigned task) {
  return text(reason) + "; node " + std::to_string(task) + "'s caller shown as \"a caller\"";
}

std::string statistics_left_out(std::string_view reason, unsigned task) {
  return text(reason) + "; node " + std::to_string(task) + " left out of the board's totals";
}

std::string node_kept_changing(unsigned task, std::chrono::milliseconds settle_time,
                               std::chrono::milliseconds waited) {
  return "node " + std::to_string(task) +
         "'s files kept changing: they were never left alone for " + said_as_wait(settle_time) +
         " within " + said_as_wait(waited) + "; node " + std::to_string(task) +
         " left out of the front page";
}

}  // namespace publish::message
