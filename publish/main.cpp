// quorix-publish: publishes the board's site into a web folder: the User
// Listing and the Callers Log, atomically, in UTF-8 (or as stored), without
// the users who asked not to be listed, and the board's front page, made
// from what their readings noted.
//
//   quorix-publish [--board NAME] [--address URL]... [--security-levels]
//                  [--calls N] [--all-users] [--classic]
//                  [--codepage NAME | --raw] [--no-front-page]
//                  [--settle-time S] [--lock-wait S]
//                  [--now 'YYYY-MM-DD HH:MM:SS[+HH:MM]']
//                  USER_FILE CALLERS_LOG WEB_FOLDER
//
// Silent when every page was published (exit 0); each page kept is said on
// standard error (exit 1); a wrong command line exits 2 with nothing done.
#include <string>
#include <string_view>

#include "command_line/options.h"
#include "console.h"
#include "platform.h"
#include "publish_run.h"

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

  const publish::RunOutcome outcome = publish::run_publish(options);
  for (const std::string& problem : outcome.said) complain(problem);
  return outcome.status;
}
