// The settled reading of the listings' data files, and their publishing.
#include "reading/settled_reading.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "command_line/waits.h"
#include "data_file_kind.h"
#include "messages.h"
#include "read_trace.h"
#include "reading/record_watchers.h"
#include "user_marks.h"
#include "web_folder/new_page.h"

namespace publish {
namespace {

using std::chrono::milliseconds;

// Whether `path`, its links followed, is the entry `name` of `folder`, and
// not another name of the same file. True when it cannot be told.
bool is_entry_of(const WebFolder& folder, const Path& path, const std::string& name) {
  const auto split =
      report::platform::parent_and_last_component(report::platform::resolved_path(path));
  if (!split) return true;
  if (!report::platform::same_name(split->last, name)) return false;
  const FileIdentity at = report::platform::identity_at(split->parent);
  return !at.known || report::platform::same_file(at, folder.identity());
}

// The names in the folder of the later pages of the listing whose first
// page is `first_page`, and of what runs killed part way left of their new
// files, as page names: "user-2.htm".
std::vector<std::string> later_pages_in(const WebFolder& folder, const std::string& first_page) {
  std::vector<std::string> names;
  const std::string stem = page_file_name(first_page, 2).substr(0, first_page.rfind('.') + 1);
  const auto add = [&](const std::string& name) {
    if (later_page_number(first_page, name) &&
        std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  };
  for (const std::string& name : folder.names_starting(stem)) add(name);
  for (const std::string& name : pages_of_new_files(folder, stem)) add(name);
  return names;
}

// Whether the notes take a reading of their own before the page's: when
// the page shows only the last records, for the notes count them all. (A
// page of every record notes them as it reads them, through a filter: a
// second pass would cost its digest twice over.)
bool notes_apart(const PublishRequest& request) {
  return request.notes != nullptr && request.last_records > 0;
}

// Hands the notes the last records `shown` shows (every record's when it
// is null), read back from the end of `data`, which was read to its end:
// nothing when done, else the system's why.
std::optional<ErrorCode> note_last_records(report::DataFile& data, std::size_t record_size,
                                           report::RecordFilter* shown, ReadingNotes& notes) {
  if (const auto failure =
          data.skip_to_last_records(notes.last_records_kept(), record_size, shown)) {
    return failure;
  }
  for (auto record = data.next_record(record_size); !record.empty();
       record = data.next_record(record_size)) {
    if (shown == nullptr || shown->shows(record)) notes.note_last(record);
  }
  if (data.read_failed()) return data.read_error();
  return std::nullopt;
}

// One page of a listing, in its new file.
struct NewListingPage {
  std::string name;  // "user-2.htm"
  std::optional<NewFile> file;
  std::optional<report::PageWriter> writer;
};

// The new files of a listing's pages, each made as the listing's writer
// asks for it, converting and stamped as the request says.
class NewListingPages final : public ListingPages {
 public:
  NewListingPages(const WebFolder& folder, const PublishRequest& request)
      : folder_(folder), request_(request) {}

  report::PageWriter* open_page(std::size_t number) override {
    auto page = std::make_unique<NewListingPage>();
    page->name = page_file_name(request_.listing->name, number);
    if (auto failed = create_new_file(folder_, page->name, page->file)) {
      problem_ = std::move(failed);
      return nullptr;
    }
    report::PageWriter& writer = page->writer.emplace(page->file->take_file());
    if (request_.code_page != nullptr) writer.convert_record_text(request_.code_page->to_utf8);
    writer.stamp_with(request_.now);
    pages_.push_back(std::move(page));
    return &writer;
  }
  const report::Utf8Table* utf8_table() const override {
    return request_.code_page != nullptr ? &request_.code_page->to_utf8 : nullptr;
  }

  // Why a page could not be made, if one could not.
  std::optional<Problem>& problem() { return problem_; }
  std::vector<std::unique_ptr<NewListingPage>>& pages() { return pages_; }

 private:
  const WebFolder& folder_;
  const PublishRequest& request_;
  std::optional<Problem> problem_;
  std::vector<std::unique_ptr<NewListingPage>> pages_;
};

// A data file's first reading, and what it made: the listing's pages in
// their new files, or what the reading found the file to be when it makes
// no page, either to be confirmed by a second reading.
struct Prepared {
  std::optional<report::DataFile> data;
  report::platform::FileState before;  // as it was first looked at
  report::ReadTrace trace;             // every byte the first reading took
  std::optional<std::string> refusal;  // why the file makes no page, as read
  std::optional<NewListingPages> pages;
  std::optional<HookAtFirstRecord> hook_filter;
};

// What a first reading came to: a reason the page is kept whatever the
// file holds, a reading to confirm, or neither: the file changed as it was
// read, and is read again.
struct FirstReading {
  std::optional<Problem> problem;
  std::unique_ptr<Prepared> prepared;
};

FirstReading kept_because(std::string reason) { return {Problem{std::move(reason)}, nullptr}; }

// What a step of the first reading came to, when the reading stops there.
using Stop = std::optional<FirstReading>;

// What the file is, as this reading found it, when it makes no page: said
// once a second reading found the same.
FirstReading refused_as_read(std::unique_ptr<Prepared>& prepared, std::string refusal) {
  prepared->refusal = std::move(refusal);
  return {std::nullopt, std::move(prepared)};
}

// Opens the data file and looks at it: what it is, and where the version
// read ends.
Stop open_and_look(const WebFolder& folder, const PublishRequest& request,
                   const std::string& data_path, Prepared& prepared, const ReadingHook& hook) {
  // A pipe is not waited for: it is refused as soon as it is open.
  report::OpenedDataFile opened =
      report::DataFile::open(request.data_file_path, report::platform::PipeWait::never);
  if (!opened.file) return kept_because(message::cannot_open(data_path, opened.error));
  report::DataFile& data = prepared.data.emplace(std::move(*opened.file));
  data.trace_into(&prepared.trace);
  const report::platform::FileState& before = prepared.before = data.state();
  const std::string page_name = request.listing->name;
  // Another name of the data file at the page's name is replaced by the
  // page, which leaves the data file whole under its own names.
  if (folder.names_file(page_name, data.identity()) &&
      (before.names <= 1 || is_entry_of(folder, request.data_file_path, page_name))) {
    return kept_because(message::is_the_page_itself(data_path, folder.path_of(page_name)));
  }
  // A pipe or a device can neither be read twice nor be known to end.
  if (!before.regular) return kept_because(message::not_a_regular_file(data_path));
  if (report::platform::size_made_up(data.file())) {
    return kept_because(message::made_by_the_system(data_path));
  }
  if (hook) hook(ReadingStep::after_first_look, request.data_file_path);
  // The version looked at ends where the file ended then.
  data.read_no_further_than(before.size);
  if (data.holds_byte_at(before.size)) {
    // Grown since, or a file whose size says nothing of what it holds.
    if (data.state() == before) {
      return kept_because(message::holds_more_than_its_size(data_path, before.size));
    }
    return FirstReading{};
  }
  return std::nullopt;
}

// Reads what comes before the records the page shows: every call, for the
// front page's notes, when the page shows only the last; and the calls
// skipped, for a run of user records' marks.
Stop read_up_to_the_page(const PublishRequest& request, const std::string& data_path,
                         const layout::Layout& records, report::RecordFilter* filter,
                         layout::UserMarkTracker& calls_tracker, Prepared& prepared) {
  report::DataFile& data = *prepared.data;
  const DataRule& rule = *request.listing->data;
  const bool notes_first = notes_apart(request);
  if (notes_first) {
    // The notes' reading sees every call: the look for marks goes with it.
    CallsWatchedForUserMarks every_call(data.next_record_at(), calls_tracker, filter);
    request.notes->note_every_record(data, records.record_size,
                                     rule.no_run_of_user_marks ? &every_call : filter);
    if (data.read_failed()) return kept_because(message::cannot_read(data_path, data.read_error()));
  }
  // After the notes' own reading, every record (the last ones of them all
  // when the page shows those alone) is read again from the start.
  if (request.last_records > 0 || notes_first) {
    const unsigned long long shown = request.last_records > 0 ? request.last_records : ~0ULL;
    if (const auto failure = data.skip_to_last_records(shown, records.record_size, filter)) {
      return kept_because(message::cannot_take_last(rule.record_noun, data_path, *failure));
    }
  }
  // A page that shows only the last calls reads none before them: unless
  // the notes' reading saw them, they are looked at for marks here, before
  // the new page is made. No page is made of those calls, so they are not
  // among the bytes read again: a change to them still moves the file's
  // state.
  if (rule.no_run_of_user_marks && !notes_first) {
    data.trace_into(nullptr);
    const auto failure =
        callers_log::watch_for_user_marks(data, 0, data.next_record_at(), calls_tracker);
    data.trace_into(&prepared.trace);
    if (failure) return kept_because(message::cannot_read(data_path, *failure));
  }
  return std::nullopt;
}

// Opens the data file, looks at it and reads it into a new page: the first
// of its two readings.
FirstReading read_first(const WebFolder& folder, const PublishRequest& request,
                        const ReadingHook& hook) {
  const Listing& listing = *request.listing;
  const DataRule& rule = *listing.data;
  const std::string data_path = report::platform::printable(request.data_file_path);
  if (request.learning != nullptr) start_learning(*request.learning);
  if (request.notes != nullptr) request.notes->start_over();
  auto prepared = std::make_unique<Prepared>();
  if (Stop stop = open_and_look(folder, request, data_path, *prepared, hook)) {
    return std::move(*stop);
  }
  report::DataFile& data = *prepared->data;
  const report::platform::FileState& before = prepared->before;
  const DataCheck check = rule.check({data, before, data_path, request.other_data_file_path});
  if (check.problem) return refused_as_read(prepared, *check.problem);
  const layout::Layout& records = *check.records;
  report::RecordFilter* filter = request.filter;
  if (hook) filter = &prepared->hook_filter.emplace(hook, request.data_file_path, filter);
  // Every call a page of the log reads is looked at for a run of user
  // records' marks.
  layout::UserMarkTracker calls_tracker;
  if (Stop stop =
          read_up_to_the_page(request, data_path, records, filter, calls_tracker, *prepared)) {
    return std::move(*stop);
  }
  if (calls_tracker.run().records != nullptr) {
    return refused_as_read(prepared, message::user_marks_in_a_log(data_path, calls_tracker.run()));
  }
  NewListingPages& pages = prepared->pages.emplace(folder, request);
  // Noted as the page reads them, unless noted already, every one.
  report::RecordFilter* shown = filter;
  if (request.notes != nullptr && !notes_apart(request)) shown = &request.notes->noting(filter);
  MarkedUserRecords marked_users(records, shown);
  CallsWatchedForUserMarks watched_calls(data.next_record_at(), calls_tracker, shown);
  report::RecordFilter* read_through = rule.every_record_marked    ? &marked_users
                                       : rule.no_run_of_user_marks ? &watched_calls
                                                                   : shown;
  if (request.site != nullptr) {
    listing.write_page(data, pages, records.record_size, read_through, *request.site);
  } else if (report::PageWriter* page = pages.open_page(1)) {
    listing.write_classic_page(data, *page, records.record_size, read_through);
  }
  if (pages.problem()) return {std::move(pages.problem()), nullptr};
  if (data.read_failed()) return kept_because(message::cannot_read(data_path, data.read_error()));
  for (const auto& page : pages.pages()) {
    if (!page->writer->flush_all()) {
      return kept_because(
          message::cannot_write(folder.path_of(page->file->name()), page->writer->write_error()));
    }
  }
  // Kept only at the end, not copied as every record goes by.
  if (request.notes != nullptr && request.notes->last_records_kept() > 0) {
    if (const auto failure =
            note_last_records(data, records.record_size, request.filter, *request.notes)) {
      return kept_because(message::cannot_read_back_last(rule.record_noun, data_path, *failure));
    }
  }
  // Ended before the size it had: cut as it was read, and read again; or,
  // where nothing changed, a file system that serves less than it says.
  if (data.position() != before.size) {
    if (data.state() != before) return {};
    return kept_because(message::ended_short(data_path, data.position(), before.size));
  }
  if (calls_tracker.run().records != nullptr) {
    return refused_as_read(prepared, message::user_marks_in_a_log(data_path, calls_tracker.run()));
  }
  if (marked_users.unmarked() > 0) {
    return refused_as_read(prepared, message::not_wholly_a_user_file(
                                         data_path, marked_users.unmarked(), records.record_size));
  }
  return {std::nullopt, std::move(prepared)};
}

// What the second reading of a data file came to.
enum class Confirmed { same, changed, failed };

// Reads again every byte the first reading took, through the same open
// file, and looks at the file once more: the same only when the bytes are,
// and the file at its path is still the file read, of the size and times it
// had at the first look.
Confirmed read_again(const PublishRequest& request, Prepared& prepared, const ReadingHook& hook,
                     std::optional<Problem>& problem) {
  report::DataFile& data = *prepared.data;
  const report::RetakenDigest retaken = report::retake(data.file(), prepared.trace);
  if (!retaken.digest) {
    if (retaken.error == report::platform::file_cut_while_read) return Confirmed::changed;
    problem = Problem{message::cannot_read_again(
        report::platform::printable(request.data_file_path), retaken.error)};
    return Confirmed::failed;
  }
  if (hook) hook(ReadingStep::before_last_look, request.data_file_path);
  if (*retaken.digest != prepared.trace.digest()) return Confirmed::changed;
  if (data.state() != prepared.before) return Confirmed::changed;
  if (!report::platform::same_file(report::platform::identity_at(request.data_file_path),
                                   data.identity())) {
    return Confirmed::changed;
  }
  return Confirmed::same;
}

// Removes the pages of ours of the listing whose first page is `first_page`
// numbered past `count`: another account's, or a file not ours, stays.
void remove_later_pages(const WebFolder& folder, const std::string& first_page, std::size_t count) {
  for (const std::string& name : later_pages_in(folder, first_page)) {
    const auto number = later_page_number(first_page, name);
    if (number && *number > count && standing_of(folder, name).standing == Standing::ours) {
      folder.remove(name);
    }
  }
}

// Publishes the pages of a confirmed reading, or says what the file was
// found to be.
std::optional<Problem> publish_confirmed(const WebFolder& folder, const PublishRequest& request,
                                         Prepared& prepared) {
  if (prepared.refusal) return Problem{*prepared.refusal};
  if (request.learning != nullptr) request.learning->whole = true;
  // Read and checked: let go of it before the page takes a name, which may
  // be another link to it (a link of an open file cannot always be replaced
  // on Windows).
  prepared.data->close();
  // The later pages first, so that the first, which leads to them, is
  // published last; then the pages of ours past the last, of a longer
  // listing before, are let go.
  const auto& pages = prepared.pages->pages();
  for (std::size_t at = pages.size(); at-- > 0;) {
    NewListingPage& page = *pages[at];
    if (auto problem = give_its_name(folder, *page.file, *page.writer, page.name)) return problem;
  }
  remove_later_pages(folder, request.listing->name, pages.size());
  return std::nullopt;
}

// Why a page was left after its data file never read the same twice.
Problem never_settled(const PublishRequest& request, milliseconds settle_time,
                      milliseconds waited) {
  return {message::kept_changing(report::platform::printable(request.data_file_path), settle_time,
                                 waited)};
}

// Why a page that shows only the listed users' calls was not made: the page
// that lists them was not published, for `why`.
Problem without_the_listing(const PublishRequest& request, const PublishRequest& listing,
                            const Problem& why) {
  return {message::without_the_listing(request.listing->name, listing.listing->name, why.reason)};
}

}  // namespace

std::vector<std::optional<std::string>> publish_listings(const WebFolder& folder,
                                                         std::span<const PublishRequest> requests,
                                                         milliseconds settle_time,
                                                         const ReadingHook& hook) {
  const std::size_t count = requests.size();
  // The page that learns the names the others' need, if any.
  const auto learner_at =
      std::find_if(requests.begin(), requests.end(),
                   [](const PublishRequest& r) { return r.learning != nullptr; });
  const PublishRequest* learner = learner_at != requests.end() ? &*learner_at : nullptr;
  const std::size_t learner_index = static_cast<std::size_t>(learner_at - requests.begin());
  std::vector<std::optional<Problem>> problems(count);
  std::vector<bool> done(count, false);
  for (const PublishRequest& request : requests) {
    tidy_up(folder, request.listing->name);
    for (const std::string& name : later_pages_in(folder, request.listing->name)) {
      tidy_up(folder, name);
    }
  }

  // The names are whole once the learner's page was published from a
  // confirmed reading; a learner done otherwise leaves them unknown.
  const auto names_unknown = [&] { return learner == nullptr || !learner->learning->whole; };
  const milliseconds bound = settle_time * settle_times_waited;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 1;; ++round) {
    std::vector<std::unique_ptr<Prepared>> prepared(count);
    for (std::size_t at = 0; at < count; ++at) {
      const PublishRequest& request = requests[at];
      if (done[at]) continue;
      if (request.needs_the_names && learner != nullptr && names_unknown()) {
        if (done[learner_index]) {
          problems[at] = without_the_listing(request, *learner, *problems[learner_index]);
          done[at] = true;
          continue;
        }
        // Its names come from the learner's reading of this round.
        if (prepared[learner_index] == nullptr) continue;
      }
      FirstReading first = read_first(folder, request, hook);
      if (first.problem) {
        problems[at] = std::move(first.problem);
        done[at] = true;
      }
      prepared[at] = std::move(first.prepared);
    }
    // One wait for every file read, at least the settle time after each
    // first reading ended.
    if (std::any_of(prepared.begin(), prepared.end(), [](const auto& p) { return p != nullptr; })) {
      if (hook) {
        for (std::size_t at = 0; at < count; ++at) {
          if (prepared[at]) hook(ReadingStep::between_readings, requests[at].data_file_path);
        }
      }
      report::platform::pause(static_cast<unsigned>(settle_time.count()));
    }
    std::vector<bool> same(count, false);
    for (std::size_t at = 0; at < count; ++at) {
      if (prepared[at] == nullptr) continue;
      const Confirmed confirmed = read_again(requests[at], *prepared[at], hook, problems[at]);
      same[at] = confirmed == Confirmed::same;
      if (confirmed == Confirmed::failed) done[at] = true;
    }
    for (std::size_t at = 0; at < count; ++at) {
      if (!same[at]) continue;
      const PublishRequest& request = requests[at];
      // Made with names of a reading that did not hold: made again.
      if (request.needs_the_names && learner != nullptr && !done[learner_index] &&
          !same[learner_index]) {
        continue;
      }
      if (request.needs_the_names && learner != nullptr && names_unknown()) {
        problems[at] = without_the_listing(request, *learner, *problems[learner_index]);
      } else {
        problems[at] = publish_confirmed(folder, request, *prepared[at]);
      }
      done[at] = true;
    }
    if (std::all_of(done.begin(), done.end(), [](bool d) { return d; })) break;
    const auto waited = std::chrono::steady_clock::now() - start;
    if (round >= fewest_rounds && waited + settle_time > bound) {
      for (std::size_t at = 0; at < count; ++at) {
        if (done[at]) continue;
        const PublishRequest& request = requests[at];
        problems[at] = request.needs_the_names && learner != nullptr && names_unknown() &&
                               done[learner_index] && problems[learner_index]
                           ? without_the_listing(request, *learner, *problems[learner_index])
                           : never_settled(request, settle_time, bound);
        done[at] = true;
      }
      break;
    }
  }
  std::vector<std::optional<std::string>> said_of(count);
  for (std::size_t at = 0; at < count; ++at) {
    if (problems[at]) said_of[at] = said(folder, requests[at].listing->name, *problems[at]);
  }
  return said_of;
}

}  // namespace publish
