// The manual page states the figures the program runs by: each is looked
// for, made from the program's own constant, so that a change to one shows
// here until the page is brought up to date.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "code_pages/code_page.h"
#include "command_line/waits.h"
#include "messages.h"
#include "site/board_nodes.h"
#include "site/front_page.h"
#include "site/listing_pages.h"
#include "site/page_readings.h"
#include "test_support.h"

namespace {

using std::chrono::milliseconds;

// The page's text as a reader sees it, near enough: one line, roff's
// escaped hyphens plain.
std::string manual_page_text() {
  std::string text = testing_support::read_file(MANUAL_PAGE);
  std::string plain;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\\-") == 0) {
      plain += '-';
      ++at;
    } else {
      plain += text[at] == '\n' ? ' ' : text[at];
    }
  }
  return plain;
}

std::string seconds(milliseconds wait) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
}

std::string code_page_names() {
  std::string names;
  const auto pages = publish::known_code_pages();
  for (std::size_t at = 0; at < pages.size(); ++at) {
    names += (at == 0 ? "" : at + 1 == pages.size() ? " and " : ", ") + std::string(pages[at].name);
  }
  return names;
}

TEST(ManualPage, StatesTheFiguresTheProgramRunsBy) {
  using namespace publish;  // NOLINT(google-build-using-namespace)
  const std::string page = manual_page_text();
  const std::string said[] = {
      "the settle time apart (" + seconds(default_settle_time) + " seconds by default)",
      "within " + std::to_string(settle_times_waited) + " settle times (" +
          seconds(default_settle_time * settle_times_waited) + " seconds)",
      "from 0 to " + seconds(longest_settle_time) +
          " seconds, whole or with up to three decimals; the default is " +
          seconds(default_settle_time) + ".",
      "to " + seconds(longest_lock_wait) + " seconds; the default is " +
          seconds(default_lock_wait) + " (" + message::said_as_wait(default_lock_wait) + ").",
      "the last " + std::to_string(last_calls_kept) + " callers",
      "over the " + std::to_string(chart_days) + " days ending",
      "The default is " + std::string(default_code_page_name) + ".",
      "a listing of more than " + std::to_string(rows_per_page) + " rows, " +
          std::to_string(rows_per_page) + " a page,",
      "Known are " + code_page_names() + ";",
      "from 1 to " + std::to_string(longest_unconfirmed_after.count()) +
          " minutes; the default is " + std::to_string(default_unconfirmed_after.count()) + ".",
  };
  for (const std::string& figure : said) {
    EXPECT_NE(page.find(figure), std::string::npos) << "not in the manual page: " << figure;
  }
}

}  // namespace
