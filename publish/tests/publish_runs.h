// File: publish/tests/publish_runs.h
//
// What the tests that run the built quorix-publish share: the programs, the
// facts of a run they look for (the run lock's name, the exit statuses, the
// lines a page of ours carries), the fault shim, and reading what a run
// said.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "page_frame.h"
#include "test_support.h"
#include "web_folder/web_folder.h"

namespace publish_runs {

inline const std::string publisher =
    testing_support::program_path("PUBLISH_PROGRAM", quorix_publish_BUILT);
#ifdef ROSTRIX_BUILT
inline const std::string rostrix = testing_support::program_path("ROSTRIX_PROGRAM", ROSTRIX_BUILT);
inline const std::string caltrix = testing_support::program_path("CALTRIX_PROGRAM", CALTRIX_BUILT);
#endif

// The run lock's file in the web folder (not on Windows, whose lock is a
// named mutex).
using publish::run_lock_name;

inline constexpr int kept_status = 1;
inline constexpr int usage_status = 2;

// The line that makes a page in the web folder one of ours.
inline const std::string our_generator_line = report::generator_line;

// What a page declares in UTF-8 carries first in its head.
inline std::string with_utf8_declaration(std::string page) {
  const std::string head = "<head>\r\n";
  page.insert(page.find(head) + head.size(), std::string(report::utf8_declaration_line) + "\r\n");
  return page;
}

// The fault shim's faults reach only a program the system starts itself,
// not one run under an emulator or wine.
inline bool shim_reaches_the_program() { return std::getenv("PROGRAM_RUNNER") == nullptr; }
inline constexpr char shim_unreached[] =
    "the faults are injected with LD_PRELOAD, which reaches only a program the system starts "
    "itself";

#ifdef FAULT_SHIM
// The environment of a run with the shim and its `settings`.
inline std::vector<std::string> shimmed(std::vector<std::string> settings) {
  settings.insert(settings.begin(), {"LD_PRELOAD=" FAULT_SHIM,
                                     "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"});
  return settings;
}
#endif

// Whether some line of `said` holds every one of `parts`.
inline bool said_in_one_line(const std::string& said, std::initializer_list<std::string> parts) {
  std::size_t start = 0;
  while (start < said.size()) {
    std::size_t end = said.find('\n', start);
    if (end == std::string::npos) end = said.size();
    const std::string_view line = std::string_view(said).substr(start, end - start);
    if (std::all_of(parts.begin(), parts.end(),
                    [&](const std::string& part) { return line.find(part) != line.npos; })) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// Every message is one line of its own, saying whose it is.
inline void expect_messages_of_their_own(const std::string& said) {
  std::size_t start = 0;
  while (start < said.size()) {
    std::size_t end = said.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "a message not ended by a line end: " << said;
    EXPECT_TRUE(said.compare(start, 16, "quorix-publish: ") == 0)
        << said.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace publish_runs
