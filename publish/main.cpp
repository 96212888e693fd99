// quorix-publish: publishes the User Listing and the Callers Log into a web
// folder, atomically, in UTF-8 (or as stored), without the users who asked
// not to be listed, and optionally with only the latest calls.
//
//   quorix-publish [--codepage NAME | --raw] [--all-users] [--calls N]
//                  USER_FILE CALLERS_LOG WEB_FOLDER
//
// Silent when both pages were published (exit 0); each page kept is said on
// standard error (exit 1); a wrong command line exits 2 with nothing done.
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "callers_log.h"
#include "console.h"
#include "options.h"
#include "page_file.h"
#include "platform.h"
#include "publish_page.h"
#include "user_listing.h"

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

const publish::PageKind user_page{"user.htm", user_listing::write_page,
                                  publish::DataKind::user_file};
const publish::PageKind callers_page{"callers.htm", callers_log::write_page,
                                     publish::DataKind::callers_log};

// How long a run waits for another that is publishing into the folder: the
// one constant, which the tests shorten (QUORIX_LOCK_WAIT_MS) so that none
// of them waits on the clock.
std::chrono::milliseconds lock_patience() {
  const char* set = std::getenv("QUORIX_LOCK_WAIT_MS");
  if (set == nullptr || *set == '\0') return report::default_lock_patience;
  long long milliseconds = 0;
  for (; *set >= '0' && *set <= '9' && milliseconds < 100'000'000; ++set) {
    milliseconds = milliseconds * 10 + (*set - '0');
  }
  return std::chrono::milliseconds(milliseconds);
}

// A wait, as a message says it: "10 minutes".
std::string said_as_wait(std::chrono::milliseconds wait) {
  using std::chrono::minutes;
  if (wait.count() > 0 && wait % minutes(1) == std::chrono::milliseconds(0)) {
    return std::to_string(std::chrono::duration_cast<minutes>(wait).count()) + " minutes";
  }
  return std::to_string(wait.count()) + " milliseconds";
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

// What becomes of both pages when the run cannot publish either.
std::string both_kept_or_not(const publish::WebFolder& folder) {
  return publish::kept_or_not(folder, user_page.page_name) + " and " +
         publish::kept_or_not(folder, callers_page.page_name);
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
  const std::chrono::milliseconds patience = lock_patience();
  const publish::FolderLock lock = folder.lock_for_run(patience);
  switch (lock.lock) {
    case report::platform::RunLock::taken:
    case report::platform::RunLock::not_supported:
      break;
    case report::platform::RunLock::held_by_other:
      complain("another run has been publishing into " + folder.path() + " for " +
               said_as_wait(patience) + held_by(folder, lock) + "; " + both_kept_or_not(folder));
      return 1;
    case report::platform::RunLock::failed:
      complain("cannot lock web folder " + folder.path() + lock_file_of(folder) + ": " +
               report::platform::error_text(lock.error) + "; " + both_kept_or_not(folder));
      return 1;
  }
  // The calls of left-out users are known only from the user file, read
  // whole for its own page first.
  publish::UserNames names;
  publish::ListedUsersLearningNames listed_users(names);
  publish::ShownCalls shown_calls(names);
  const bool leave_out = !options.all_users;
  const publish::PublishRequest users{&user_page,
                                      options.user_file,
                                      options.callers_log,
                                      options.code_page,
                                      0,
                                      leave_out ? &listed_users : nullptr,
                                      leave_out ? &names : nullptr};
  const publish::PublishRequest calls{&callers_page,
                                      options.callers_log,
                                      options.user_file,
                                      options.code_page,
                                      options.calls,
                                      leave_out ? &shown_calls : nullptr,
                                      nullptr};
  bool all_published = true;
  if (const auto problem = publish::publish_page(folder, users)) {
    complain(*problem);
    all_published = false;
  }
  const auto unknown_names = leave_out && !names.whole
                                 ? publish::learn_user_names(options.user_file, names)
                                 : std::nullopt;
  if (unknown_names) {
    complain("cannot tell whose calls to leave out: " + *unknown_names + "; " +
             publish::kept_or_not(folder, callers_page.page_name));
    all_published = false;
  } else if (const auto problem = publish::publish_page(folder, calls)) {
    complain(*problem);
    all_published = false;
  }
  return all_published ? 0 : 1;
}
