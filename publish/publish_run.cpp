// One whole run of quorix-publish.
#include "publish_run.h"

#include <optional>

#include "pages.h"
#include "run_clock.h"

namespace publish {
namespace {

// Who holds the run lock, as far as it tells.
std::string held_by(const WebFolder& folder, const FolderLock& lock) {
  if (!WebFolder::lock_is_a_file) return "";
  return " (" + folder.path_of(run_lock_name) + " is held" +
         (lock.holder > 0 ? " by process " + std::to_string(lock.holder) : std::string()) + ")";
}

// Where the run lock is, for messages: its file, on systems that have one.
std::string lock_file_of(const WebFolder& folder) {
  return WebFolder::lock_is_a_file ? " with " + folder.path_of(run_lock_name) : std::string();
}

bool is_wanted(const Page& page, const Options& options) {
  return page.wanted == nullptr || options.*page.wanted;
}

// What becomes of every page when the run cannot publish any: each page
// asked for, but the operator's own, which stays in any case.
std::string all_kept_or_not(const WebFolder& folder, const Options& options) {
  std::string said;
  for (const Page& page : pages) {
    if (!is_wanted(page, options)) continue;
    if (page.leaves_the_operators_own && folder.has(page.name) && !is_our_page(folder, page.name)) {
      continue;
    }
    said += (said.empty() ? "" : " and ") + kept_or_not(folder, page.name);
  }
  return said;
}

// The filter of `page`'s records when users are left out.
report::RecordFilter* leaving_out(const Page& page, ListedUsersLearningNames& listed_users,
                                  ShownCalls& shown_calls) {
  switch (page.listed_users) {
    case ListedUsers::learnt_here:
      return &listed_users;
    case ListedUsers::calls_shown:
      return &shown_calls;
    case ListedUsers::from_readings:
      return nullptr;
  }
  return nullptr;
}

// What `page`'s reading notes for the pages made from readings.
ReadingNotes* noting(const Page& page, PageReadings& readings) {
  switch (page.notes) {
    case Notes::listed_users:
      return &readings.listed_users;
    case Notes::calls:
      return &readings.calls;
    case Notes::nothing:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

RunOutcome run_publish(const Options& options, const ReadingHook& hook) {
  RunOutcome outcome;
  const auto kept = [&outcome](std::string problem) {
    outcome.said.push_back(std::move(problem));
    outcome.status = 1;
  };
  OpenedWebFolder opened = WebFolder::open(options.web_folder);
  if (!opened.folder) {
    kept("cannot open web folder " + report::platform::printable(options.web_folder) + ": " +
         report::platform::error_text(opened.error) + "; nothing published");
    return outcome;
  }
  WebFolder& folder = *opened.folder;
  // Runs that overlap take turns, so that no run's tidying up takes another's
  // new page and each says only what befell its own pages.
  const FolderLock lock = folder.lock_for_run(options.lock_wait);
  switch (lock.lock) {
    case report::platform::RunLock::taken:
    case report::platform::RunLock::not_supported:
      break;
    case report::platform::RunLock::held_by_other:
      kept("another run has been publishing into " + folder.path() + " for " +
           said_as_wait(options.lock_wait) + held_by(folder, lock) + "; " +
           all_kept_or_not(folder, options));
      return outcome;
    case report::platform::RunLock::failed:
      kept("cannot lock web folder " + folder.path() + lock_file_of(folder) + ": " +
           report::platform::error_text(lock.error) + "; " + all_kept_or_not(folder, options));
      return outcome;
  }
  // One moment for every page of the run.
  const report::platform::LocalTime now = run_moment(options.now);
  // The calls shown are those of the users listed, known only from the
  // reading of the user file that made its page.
  const bool leave_out = !options.all_users;
  UserNames names;
  ListedUsersLearningNames listed_users(names);
  ShownCalls shown_calls(names);
  // Made only for a front page: a run without one notes nothing. Its names
  // are UTF-8 whatever the listings are: CP437 for --raw too.
  std::optional<PageReadings> readings;
  if (options.front_page) {
    readings.emplace(PageReadings{
        .board = options.board,
        .now = now,
        .code_page = options.code_page != nullptr ? options.code_page : find_code_page("CP437"),
        .listed_users = {},
        .calls = CallTally(now),
    });
  }
  std::vector<PublishRequest> listings;
  std::vector<const Page*> from_readings;
  for (const Page& page : pages) {
    if (!is_wanted(page, options)) continue;
    if (page.write_from_readings != nullptr) {
      from_readings.push_back(&page);
      continue;
    }
    const bool learns = page.listed_users == ListedUsers::learnt_here;
    listings.push_back({
        .page = &page,
        .data_file_path = options.*page.data_file,
        .other_data_file_path = options.*page.other_data_file,
        .code_page = options.code_page,
        .last_records = page.last_records != nullptr ? options.*page.last_records : 0,
        .filter = leave_out ? leaving_out(page, listed_users, shown_calls) : nullptr,
        .learning = leave_out && learns ? &names : nullptr,
        .needs_the_names = leave_out && page.listed_users == ListedUsers::calls_shown,
        .notes = readings ? noting(page, *readings) : nullptr,
        .now = now,
    });
  }
  bool all_published = true;
  for (const auto& problem : publish_listings(folder, listings, options.settle_time, hook)) {
    if (problem) {
      kept(*problem);
      all_published = false;
    }
  }
  for (const Page* page : from_readings) {
    if (auto problem = publish_from_readings(folder, *page, *readings, all_published)) {
      kept(std::move(*problem));
    }
  }
  return outcome;
}

}  // namespace publish
