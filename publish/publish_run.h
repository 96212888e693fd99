// File: publish_run.h
//
// One whole run of quorix-publish, from its parsed command line: the web
// folder opened and locked, every page asked for made and published.
#pragma once

#include <string>
#include <vector>

#include "command_line/options.h"
#include "reading/settled_reading.h"

namespace publish {

struct RunOutcome {
  int status = 0;  // 0: every page published; 1: a page was not
  // One line a problem, for standard error: every page kept, and the node
  // files left out (which leave the status 0).
  std::vector<std::string> said;
};

// Runs the publishing `options` asks for (Options::Action::publish);
// `hook` lets tests act at each step of a data file's readings.
RunOutcome run_publish(const Options& options, const ReadingHook& hook = {});

}  // namespace publish
