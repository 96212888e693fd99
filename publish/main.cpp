// quorix-publish: publishes the User Listing and the Callers Log into a web
// folder, atomically, in UTF-8 (or as stored), without the users who asked
// not to be listed, and optionally with only the latest calls; and the
// board's front page, made from what their readings noted.
//
//   quorix-publish [--codepage NAME | --raw] [--all-users] [--calls N]
//                  [--board NAME | --no-front-page]
//                  USER_FILE CALLERS_LOG WEB_FOLDER
//
// Silent when every page was published (exit 0); each page kept is said on
// standard error (exit 1); a wrong command line exits 2 with nothing done.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console.h"
#include "options.h"
#include "page_file.h"
#include "pages.h"
#include "platform.h"
#include "publish_page.h"
#include "run_clock.h"

namespace {

constexpr std::string_view program_name = "quorix-publish";

bool say(const report::platform::File& to, std::string_view text) {
  return report::platform::write_all(to, text.data(), text.size());
}

void complain(const std::string& problem) {
  (void)say(report::platform::standard_error(), std::string(program_name) + ": " + problem + "\n");
}

// --help and --version: what was asked for must reach standard output.
int answer(std::string_view text) {
  if (say(report::platform::standard_output(), text)) return 0;
  complain("cannot write to standard output: " +
           report::platform::error_text(report::platform::last_error()));
  return 1;
}

// A wait of the run's: its one constant, or the milliseconds the environment
// variable `name` gives, which the tests set so that none of them waits on
// the clock (QUORIX_LOCK_WAIT_MS, QUORIX_SETTLE_MS).
std::chrono::milliseconds wait_set(const char* name, std::chrono::milliseconds constant) {
  const char* set = std::getenv(name);
  if (set == nullptr || *set == '\0') return constant;
  long long milliseconds = 0;
  for (; *set >= '0' && *set <= '9' && milliseconds < 100'000'000; ++set) {
    milliseconds = milliseconds * 10 + (*set - '0');
  }
  return std::chrono::milliseconds(milliseconds);
}

// Where the run lock is, for messages: its file, on systems that have one.
std::string lock_file_of(const publish::WebFolder& folder) {
  return publish::WebFolder::lock_is_a_file ? " with " + folder.path_of(publish::run_lock_name)
                                            : std::string();
}

// Who holds the run lock, as far as it tells.
std::string held_by(const publish::WebFolder& folder, const publish::FolderLock& lock) {
  if (!publish::WebFolder::lock_is_a_file) return "";
  return " (" + folder.path_of(publish::run_lock_name) + " is held" +
         (lock.holder > 0 ? " by process " + std::to_string(lock.holder) : std::string()) + ")";
}

// What becomes of every page when the run cannot publish any.
// What becomes of every page when the run cannot publish any: each page
// asked for, but the operator's own, which stays in any case.
std::string all_kept_or_not(const publish::WebFolder& folder, const publish::Options& options) {
  std::string said;
  for (const publish::Page& page : publish::pages) {
    if (page.wanted != nullptr && !(options.*page.wanted)) continue;
    if (page.leaves_the_operators_own && folder.has(page.name) &&
        !publish::is_our_page(folder, page.name)) {
      continue;
    }
    said += (said.empty() ? "" : " and ") + publish::kept_or_not(folder, page.name);
  }
  return said;
}

// The filter of `page`'s records when users are left out.
report::RecordFilter* leaving_out(const publish::Page& page,
                                  publish::ListedUsersLearningNames& listed_users,
                                  publish::ShownCalls& shown_calls) {
  switch (page.listed_users) {
    case publish::ListedUsers::learnt_here:
      return &listed_users;
    case publish::ListedUsers::calls_shown:
      return &shown_calls;
    case publish::ListedUsers::from_readings:
      return nullptr;
  }
  return nullptr;
}

// What `page`'s reading notes for the pages made from readings.
publish::ReadingNotes* noting(const publish::Page& page, publish::PageReadings& readings) {
  switch (page.notes) {
    case publish::Notes::listed_users:
      return &readings.listed_users;
    case publish::Notes::calls:
      return &readings.calls;
    case publish::Notes::nothing:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
  report::report_failed_writes_as_errors();
  const publish::Options options =
      publish::parse_arguments(report::platform::command_line_arguments(argc, argv));
  switch (options.action) {
    case publish::Options::Action::show_help:
      return answer(publish::help_text());
    case publish::Options::Action::show_version:
      return answer(std::string(program_name) + " (QUORIX) " QUORIX_VERSION "\n");
    case publish::Options::Action::usage_error:
      complain(options.problem);
      (void)say(report::platform::standard_error(),
                "Try '" + std::string(program_name) + " --help' for more information.\n");
      return 2;
    case publish::Options::Action::publish:
      break;
  }

  publish::OpenedWebFolder opened = publish::WebFolder::open(options.web_folder);
  if (!opened.folder) {
    complain("cannot open web folder " + report::platform::printable(options.web_folder) + ": " +
             report::platform::error_text(opened.error) + "; nothing published");
    return 1;
  }
  publish::WebFolder& folder = *opened.folder;
  // Runs that overlap take turns, so that no run's tidying up takes another's
  // new page and each says only what befell its own pages.
  const std::chrono::milliseconds patience =
      wait_set("QUORIX_LOCK_WAIT_MS", report::default_lock_patience);
  const publish::FolderLock lock = folder.lock_for_run(patience);
  switch (lock.lock) {
    case report::platform::RunLock::taken:
    case report::platform::RunLock::not_supported:
      break;
    case report::platform::RunLock::held_by_other:
      complain("another run has been publishing into " + folder.path() + " for " +
               publish::said_as_wait(patience) + held_by(folder, lock) + "; " +
               all_kept_or_not(folder, options));
      return 1;
    case report::platform::RunLock::failed:
      complain("cannot lock web folder " + folder.path() + lock_file_of(folder) + ": " +
               report::platform::error_text(lock.error) + "; " + all_kept_or_not(folder, options));
      return 1;
  }
  // The calls shown are those of the users listed, known only from the
  // reading of the user file that made its page.
  const std::chrono::milliseconds settle_time =
      wait_set("QUORIX_SETTLE_MS", publish::default_settle_time);
  const bool leave_out = !options.all_users;
  publish::UserNames names;
  publish::ListedUsersLearningNames listed_users(names);
  publish::ShownCalls shown_calls(names);
  // The front page's names are UTF-8 whatever the listings are: CP437 for
  // --raw too.
  // Made only for a front page: a run without one notes nothing.
  std::optional<publish::PageReadings> readings;
  if (options.front_page) {
    const report::platform::LocalTime now = publish::run_clock();
    readings.emplace(publish::PageReadings{
        .board = options.board,
        .now = now,
        .code_page =
            options.code_page != nullptr ? options.code_page : publish::find_code_page("CP437"),
        .listed_users = {},
        .calls = publish::CallTally(now),
    });
  }
  bool all_published = true;
  for (const publish::Page& page : publish::pages) {
    if (page.wanted != nullptr && !(options.*page.wanted)) continue;
    if (page.write_from_readings != nullptr) {
      publish::PublishRequest request;
      request.page = &page;
      request.readings = readings ? &*readings : nullptr;
      request.readings_whole = all_published;
      if (const auto problem = publish::publish_page(folder, request)) {
        complain(*problem);
        all_published = false;
      }
      continue;
    }
    if (leave_out && page.listed_users == publish::ListedUsers::calls_shown && !names.whole) {
      complain("cannot tell whose calls to show without a whole, settled reading of " +
               report::platform::printable(options.*publish::learning_page.data_file) + "; " +
               publish::kept_or_not(folder, page.name));
      all_published = false;
      continue;
    }
    const bool learns = page.listed_users == publish::ListedUsers::learnt_here;
    const publish::PublishRequest request{
        .page = &page,
        .data_file_path = options.*page.data_file,
        .other_data_file_path = options.*page.other_data_file,
        .code_page = options.code_page,
        .last_records = page.last_records != nullptr ? options.*page.last_records : 0,
        .filter = leave_out ? leaving_out(page, listed_users, shown_calls) : nullptr,
        .learning = leave_out && learns ? &names : nullptr,
        .notes = readings ? noting(page, *readings) : nullptr,
        .settle_time = settle_time,
    };
    if (const auto problem = publish::publish_page(folder, request)) {
      complain(*problem);
      all_published = false;
    }
  }
  return all_published ? 0 : 1;
}
