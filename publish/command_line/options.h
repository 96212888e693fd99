// File: options.h
//
// The command line of quorix-publish.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "code_pages/code_page.h"
#include "command_line/waits.h"
#include "platform.h"
#include "site/board_nodes.h"
#include "site/run_clock.h"

namespace publish {

struct Options {
  enum class Action { publish, show_help, show_version, usage_error } action = Action::publish;
  std::string problem;                  // what is wrong with the command line, for usage_error
  const CodePage* code_page = nullptr;  // convert from it (CP437 unless --codepage); --raw: none
  bool all_users = false;               // --all-users: every record, as ROSTRIX lists them
  unsigned long long calls = 0;         // --calls N; 0: every call
  bool front_page = true;               // index.htm too; --no-front-page: not
  bool classic = false;  // --classic: the listings as ROSTRIX and CALTRIX make them; --raw too
  bool security_levels = false;        // --security-levels: the User Listing shows each user's
  std::string board = "BBS";           // --board NAME, UTF-8: every page's title and heading
  std::vector<std::string> addresses;  // --address URL, each given: how to call the board
  std::chrono::milliseconds settle_time = default_settle_time;  // --settle-time SECONDS
  std::chrono::milliseconds lock_wait = default_lock_wait;      // --lock-wait SECONDS
  // --now: the moment every page of the run carries; nothing: the clock's.
  std::optional<GivenMoment> now;
  // --system-folder DIR: the BBS's, whose node files say who is on line and
  // the board's totals on the front page; empty: no such sections.
  report::platform::Path system_folder;
  // --unconfirmed-after MINUTES: a caller on line for longer is shown as not
  // confirmed.
  std::chrono::minutes unconfirmed_after = default_unconfirmed_after;
  report::platform::Path user_file;
  report::platform::Path callers_log;
  report::platform::Path web_folder;
};

// Reads the arguments after the program's name. Options may come before and
// between the operands; "--" ends them.
Options parse_arguments(std::span<const report::platform::Path> arguments);

// The text of --help.
std::string help_text();

}  // namespace publish
