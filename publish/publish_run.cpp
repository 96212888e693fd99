// One whole run of quorix-publish, top to bottom: the web folder opened and
// locked, the run's one moment, the listings published from settled
// readings of their data files, then the front page from their readings.
#include "publish_run.h"

#include <optional>

#include "messages.h"
#include "pages.h"
#include "reading/node_files.h"
#include "site/run_clock.h"
#include "web_folder/new_page.h"

namespace publish {
namespace {

// What becomes of every page when the run cannot publish any: each page
// asked for, but the operator's own front page, which stays in any case.
std::string with_every_page_kept(const WebFolder& folder, const Options& options,
                                 const std::string& reason) {
  std::string fates;
  const auto add = [&](const std::string& page_name) {
    fates += (fates.empty() ? "" : " and ") + kept_or_not(folder, page_name);
  };
  for (const ListingPage& page : listings) add(page.listing.name);
  if (options.*front_page.wanted &&
      !(folder.has(front_page.name) && !is_our_page(folder, front_page.name))) {
    add(front_page.name);
  }
  return reason + "; " + fates;
}

// The filter of a listing's records when users are left out.
report::RecordFilter* leaving_out(const ListingPage& listing,
                                  ListedUsersLearningNames& listed_users, ShownCalls& shown_calls) {
  switch (listing.listed_users) {
    case ListedUsers::learnt_here:
      return &listed_users;
    case ListedUsers::calls_shown:
      return &shown_calls;
  }
  return nullptr;
}

// What a listing's reading notes for the front page.
ReadingNotes* noting(const ListingPage& listing, PageReadings& readings) {
  switch (listing.notes) {
    case Notes::listed_users:
      return &readings.listed_users;
    case Notes::calls:
      return &readings.calls;
  }
  return nullptr;
}

// Publishes the page made from the listings' readings, when each listing
// was published from its own (`readings_whole`). The operator's own page
// stays, and nothing is said: as if the page had not been asked for.
// Nothing when published or left alone, else why not.
std::optional<std::string> publish_from_readings(const WebFolder& folder, const ReadingsPage& page,
                                                 const PageReadings& readings,
                                                 bool readings_whole) {
  const std::string page_name = page.name;
  const PageStanding standing = standing_of(folder, page_name);
  if (standing.standing == Standing::operators_own) return std::nullopt;
  if (standing.standing == Standing::another_accounts) return standing.problem;
  tidy_up(folder, page_name);
  if (!readings_whole) return said(folder, page_name, {message::made_with_the_listings(page_name)});
  std::optional<NewFile> new_file;
  if (auto failed = create_new_file(folder, page_name, new_file)) {
    return said(folder, page_name, *failed);
  }
  // A page of some kilobytes: a buffer to match, not the listings' own.
  constexpr std::size_t buffer_size = std::size_t{16} * 1024;
  report::PageWriter writer(new_file->take_file(), buffer_size);
  writer.convert_record_text(readings.code_page->to_utf8);
  page.write(writer, readings);
  if (!writer.flush_all()) {
    return said(folder, page_name,
                {message::cannot_write(folder.path_of(new_file->name()), writer.write_error())});
  }
  if (auto failed = give_its_name_beside_the_operators(folder, *new_file, writer, page_name)) {
    return said(folder, page_name, *failed);
  }
  return std::nullopt;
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
    kept(message::cannot_open_web_folder(report::platform::printable(options.web_folder),
                                         opened.error));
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
      kept(
          with_every_page_kept(folder, options,
                               message::another_run_publishing(folder.path(), options.lock_wait,
                                                               lock_file_of(folder), lock.holder)));
      return outcome;
    case report::platform::RunLock::failed:
      kept(with_every_page_kept(
          folder, options,
          message::cannot_lock_web_folder(folder.path(), lock_file_of(folder), lock.error)));
      return outcome;
  }
  // One moment for every page of the run.
  const RunMoment moment = run_moment(options.now);
  const report::platform::LocalTime& now = moment.local;
  // The navigation leads to a front page this run makes, or to the
  // operator's own.
  const SiteFacts site{
      .board = options.board,
      .now = moment,
      .has_front_page = options.*front_page.wanted || folder.has(front_page.name),
      .security_levels = options.security_levels,
      .addresses = options.addresses,
  };
  // The calls shown are those of the users listed, known only from the
  // reading of the user file that made its page.
  const bool leave_out = !options.all_users;
  UserNames names;
  ListedUsersLearningNames listed_users(names);
  ShownCalls shown_calls(names);
  // Made only for a front page: a run without one notes nothing. Its names
  // are UTF-8 whatever the listings are: CP437 for --raw too.
  std::optional<PageReadings> readings;
  if (options.*front_page.wanted) {
    readings.emplace(PageReadings{
        .site = site,
        .now = now,
        .code_page = options.code_page != nullptr ? options.code_page : &default_code_page(),
        .all_users = options.all_users,
        .listed_users = {},
        .calls = CallTally(now),
        .nodes = std::nullopt,
    });
  }
  std::vector<PublishRequest> requests;
  for (const ListingPage& listing : listings) {
    const bool learns = listing.listed_users == ListedUsers::learnt_here;
    requests.push_back({
        .listing = &listing.listing,
        .data_file_path = options.*listing.data_file,
        .other_data_file_path = options.*listing.other_data_file,
        .code_page = options.code_page,
        .last_records = listing.last_records != nullptr ? options.*listing.last_records : 0,
        .filter = leave_out ? leaving_out(listing, listed_users, shown_calls) : nullptr,
        .learning = leave_out && learns ? &names : nullptr,
        .needs_the_names = leave_out && listing.listed_users == ListedUsers::calls_shown,
        .notes = readings ? noting(listing, *readings) : nullptr,
        .now = now,
        .site = options.classic ? nullptr : &site,
    });
  }
  // The node files' first reading before the listings', so that the
  // listings' wait between their two readings serves the node files too.
  StartedNodeFiles node_files;
  if (readings && !options.system_folder.empty()) {
    node_files = start_reading_node_files(options.system_folder, hook);
  }
  bool all_published = true;
  for (const auto& problem : publish_listings(folder, requests, options.settle_time, hook)) {
    if (problem) {
      kept(*problem);
      all_published = false;
    }
  }
  if (node_files) {
    NodesRead nodes = finish_reading_node_files(std::move(node_files), options.settle_time, hook);
    // Said, and the pages published all the same.
    for (std::string& said : nodes.said) outcome.said.push_back(std::move(said));
    if (nodes.folder_listed) {
      readings->nodes = nodes_shown(nodes, leave_out ? &names : nullptr, options.unconfirmed_after);
    }
  }
  if (readings) {
    if (auto problem = publish_from_readings(folder, front_page, *readings, all_published)) {
      kept(std::move(*problem));
    }
  }
  return outcome;
}

}  // namespace publish
