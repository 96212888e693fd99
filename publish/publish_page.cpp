// Publishing pages into the web folder.
#include "publish_page.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "data_file_kind.h"
#include "front_page.h"
#include "read_trace.h"
#include "unguessable_name.h"
#include "user_marks.h"

namespace publish {
namespace {

using std::chrono::milliseconds;

// A new page's name: the page's, hidden, then 64 random bits, so no other
// account can plant something at it beforehand: ".user.htm.0123456789abcdef.new".
constexpr std::size_t new_name_digits = unguessable_digits;
constexpr std::string_view new_name_end = ".new";

std::string new_name_start(const std::string& page_name) { return "." + page_name + "."; }

std::string new_file_name(const std::string& page_name) {
  return new_name_start(page_name) + unguessable_part() + std::string(new_name_end);
}

// Whether `name` is one new_file_name makes for `page_name`.
bool is_new_file_name(const std::string& name, const std::string& page_name) {
  const std::string start = new_name_start(page_name);
  if (name.size() != start.size() + new_name_digits + new_name_end.size() ||
      !name.starts_with(start) || !name.ends_with(new_name_end)) {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(start.size()),
                     name.end() - static_cast<std::ptrdiff_t>(new_name_end.size()),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string because(ErrorCode error) { return ": " + report::platform::error_text(error); }

// The new file of one run: removed unless it was published.
class NewFile {
 public:
  NewFile(const WebFolder& folder, std::string name, File file)
      : folder_(folder), name_(std::move(name)), file_(std::move(file)) {}
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  NewFile(NewFile&&) = delete;
  NewFile& operator=(NewFile&&) = delete;
  ~NewFile() {
    if (!published_) folder_.remove(name_);
  }
  const std::string& name() const { return name_; }
  // Hands the file to its writer; the name stays this object's.
  File take_file() { return std::move(file_); }
  bool publish_as(const File& written, const std::string& page_name, ErrorCode& error,
                  Replacing replacing = Replacing::anything, const FileIdentity& that_file = {}) {
    published_ = folder_.publish(written, name_, page_name, error, replacing, that_file);
    return published_;
  }

 private:
  const WebFolder& folder_;
  std::string name_;
  File file_;
  bool published_ = false;
};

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

// Sees every record of a user file, marked as the BBS marks each user record
// in the layout its first record names, or not, and hands each on to the
// filter of its page (every one shown when there is none). A file whose
// records are not all marked is not wholly a user file of that layout (one
// of the other layout that also carries 23 at the first layout's place, or
// records behind bytes of another kind): read in that layout it could show
// bytes of passwords.
class MarkedUserRecords final : public report::RecordFilter {
 public:
  MarkedUserRecords(const layout::Layout& records, report::RecordFilter* then)
      : records_(records), then_(then) {}
  bool shows(std::span<const unsigned char> user) override {
    if (!layout::carries_its_mark(user, records_)) ++unmarked_;
    return then_ == nullptr || then_->shows(user);
  }
  unsigned long long unmarked() const { return unmarked_; }

 private:
  const layout::Layout& records_;
  report::RecordFilter* then_;
  unsigned long long unmarked_ = 0;
};

// Sees every call the Callers Log reads, with the byte it lies at, for a run
// of user records' marks (layout::UserMarkTracker), and hands each on to
// the filter of its page. The log's head was looked at by its rule; a user
// file whose head was lost shows its run further in.
class CallsWatchedForUserMarks final : public report::RecordFilter {
 public:
  CallsWatchedForUserMarks(unsigned long long first_at, layout::UserMarkTracker& tracker,
                           report::RecordFilter* then)
      : at_(first_at), tracker_(tracker), then_(then) {}
  bool shows(std::span<const unsigned char> call) override {
    tracker_.see_call(call.first<layout::caller::record_size>(), at_);
    at_ += layout::caller::record_size;
    return then_ == nullptr || then_->shows(call);
  }

 private:
  unsigned long long at_;
  layout::UserMarkTracker& tracker_;
  report::RecordFilter* then_;
};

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

// Why a page was not published, and whether the page of yesterday's is
// said to stay (not when ours was published and then replaced).
struct Problem {
  std::string reason;
  bool page_kept = true;
};

// The message of `problem` for `page_name`.
std::string said(const WebFolder& folder, const std::string& page_name, const Problem& problem) {
  return problem.page_kept ? problem.reason + "; " + kept_or_not(folder, page_name)
                           : problem.reason;
}

// Calls the hook as the reading sees its first record, then shows what
// `then` shows (every record when it is null).
class HookAtFirstRecord final : public report::RecordFilter {
 public:
  HookAtFirstRecord(const ReadingHook& hook, const Path& path, report::RecordFilter* then)
      : hook_(hook), path_(path), then_(then) {}
  bool shows(std::span<const unsigned char> record) override {
    if (!called_) {
      called_ = true;
      hook_(ReadingStep::mid_reading, path_);
    }
    return then_ == nullptr || then_->shows(record);
  }

 private:
  const ReadingHook& hook_;
  const Path& path_;
  report::RecordFilter* then_;
  bool called_ = false;
};

// A data file's first reading, and what it made: the page in its new file,
// or what the reading found the file to be when it makes no page, either
// to be confirmed by a second reading.
struct Prepared {
  std::optional<report::DataFile> data;
  report::platform::FileState before;  // as it was first looked at
  report::ReadTrace trace;             // every byte the first reading took
  std::optional<std::string> refusal;  // why the file makes no page, as read
  std::optional<NewFile> new_file;
  std::optional<report::PageWriter> writer;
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

// Creates the new file the page is written to, under a name no file had.
std::optional<Problem> create_new_file(const WebFolder& folder, const Page& page,
                                       std::optional<NewFile>& new_file) {
  constexpr int name_tries = 8;
  for (int attempt = 1;; ++attempt) {
    std::string name = new_file_name(page.name);
    report::platform::Opened created = folder.create_new(name);
    if (created.file.is_open()) {
      new_file.emplace(folder, std::move(name), std::move(created.file));
      return std::nullopt;
    }
    if (attempt == name_tries || !name_was_taken(created.error)) {
      return Problem{"cannot create a new page in " + folder.path() + because(created.error)};
    }
  }
}

// Opens the data file, looks at it and reads it into a new page: the first
// of its two readings.
FirstReading read_first(const WebFolder& folder, const PublishRequest& request,
                        const ReadingHook& hook) {
  const Page& page = *request.page;
  const std::string data_path = report::platform::printable(request.data_file_path);
  if (request.learning != nullptr) start_learning(*request.learning);
  if (request.notes != nullptr) request.notes->start_over();
  auto prepared = std::make_unique<Prepared>();
  // A pipe is not waited for: it is refused as soon as it is open.
  report::OpenedDataFile opened =
      report::DataFile::open(request.data_file_path, report::platform::PipeWait::never);
  if (!opened.file) return kept_because("cannot open " + data_path + because(opened.error));
  report::DataFile& data = prepared->data.emplace(std::move(*opened.file));
  data.trace_into(&prepared->trace);
  const report::platform::FileState& before = prepared->before = data.state();
  // Another name of the data file at the page's name is replaced by the
  // page, which leaves the data file whole under its own names.
  if (folder.names_file(page.name, data.identity()) &&
      (before.names <= 1 || is_entry_of(folder, request.data_file_path, page.name))) {
    return kept_because(data_path + " is " + folder.path_of(page.name) + " itself");
  }
  // A pipe or a device can neither be read twice nor be known to end.
  if (!before.regular) return kept_because(data_path + " is not a regular file");
  if (report::platform::size_made_up(data.file())) {
    return kept_because(data_path +
                        " is made by the system as it is read, as the files of /proc and /sys "
                        "are: its size says nothing of what it holds, and no whole version of it "
                        "can be told");
  }
  if (hook) hook(ReadingStep::after_first_look, request.data_file_path);
  // The version looked at ends where the file ended then.
  data.read_no_further_than(before.size);
  if (data.holds_byte_at(before.size)) {
    // Grown since, or a file whose size says nothing of what it holds.
    if (data.state() == before) {
      return kept_because(data_path + " holds more than its size says (" +
                          std::to_string(before.size) +
                          " bytes): no whole version of it can be told");
    }
    return {};
  }
  const DataCheck check = page.data->check({data, before, data_path, request.other_data_file_path});
  // What the file is, as this reading found it: said once a second reading
  // found the same.
  if (check.problem) {
    prepared->refusal = check.problem;
    return {std::nullopt, std::move(prepared)};
  }
  const layout::Layout& records = *check.records;
  report::RecordFilter* filter = request.filter;
  if (hook) filter = &prepared->hook_filter.emplace(hook, request.data_file_path, filter);
  // Every call a page of the log reads is looked at for a run of user
  // records' marks.
  layout::UserMarkTracker calls_tracker;
  const bool notes_first = notes_apart(request);
  if (notes_first) {
    // The notes' reading sees every call: the look for marks goes with it.
    CallsWatchedForUserMarks every_call(data.next_record_at(), calls_tracker, filter);
    request.notes->note_every_record(data, records.record_size,
                                     page.data->no_run_of_user_marks ? &every_call : filter);
    if (data.read_failed()) {
      return kept_because("cannot read " + data_path + because(data.read_error()));
    }
  }
  // After the notes' own reading, every record (the last ones of them all
  // when the page shows those alone) is read again from the start.
  if (request.last_records > 0 || notes_first) {
    const unsigned long long shown = request.last_records > 0 ? request.last_records : ~0ULL;
    if (const auto failure = data.skip_to_last_records(shown, records.record_size, filter)) {
      return kept_because("cannot take the last " + std::string(page.data->record_noun) + " of " +
                          data_path + because(*failure));
    }
  }
  // A page that shows only the last calls reads none before them: unless
  // the notes' reading saw them, they are looked at for marks here, before
  // the new page is made.
  // No page is made of those calls, so they are not among the bytes read
  // again: a change to them still moves the file's state.
  if (page.data->no_run_of_user_marks && !notes_first) {
    data.trace_into(nullptr);
    const auto failure =
        callers_log::watch_for_user_marks(data, 0, data.next_record_at(), calls_tracker);
    data.trace_into(&prepared->trace);
    if (failure) return kept_because("cannot read " + data_path + because(*failure));
  }
  if (calls_tracker.run().records != nullptr) {
    prepared->refusal = user_marks_said(data_path, calls_tracker.run());
    return {std::nullopt, std::move(prepared)};
  }
  if (auto failed = create_new_file(folder, page, prepared->new_file)) {
    return {std::move(failed), nullptr};
  }
  report::PageWriter& writer = prepared->writer.emplace(prepared->new_file->take_file());
  if (request.code_page != nullptr) writer.convert_record_text(request.code_page->to_utf8);
  writer.stamp_with(request.now);
  // Noted as the page reads them, unless noted already, every one.
  report::RecordFilter* shown = filter;
  if (request.notes != nullptr && !notes_first) shown = &request.notes->noting(filter);
  MarkedUserRecords marked_users(records, shown);
  CallsWatchedForUserMarks watched_calls(data.next_record_at(), calls_tracker, shown);
  report::RecordFilter* read_through = page.data->every_record_marked    ? &marked_users
                                       : page.data->no_run_of_user_marks ? &watched_calls
                                                                         : shown;
  page.write_page(data, writer, records.record_size, read_through);
  if (data.read_failed()) {
    return kept_because("cannot read " + data_path + because(data.read_error()));
  }
  if (!writer.flush_all()) {
    return kept_because("cannot write " + folder.path_of(prepared->new_file->name()) +
                        because(writer.write_error()));
  }
  // Kept only at the end, not copied as every record goes by.
  if (request.notes != nullptr && request.notes->last_records_kept() > 0) {
    if (const auto failure =
            note_last_records(data, records.record_size, request.filter, *request.notes)) {
      return kept_because("cannot read back the last " + std::string(page.data->record_noun) +
                          " of " + data_path + because(*failure));
    }
  }
  // Ended before the size it had: cut as it was read, and read again; or,
  // where nothing changed, a file system that serves less than it says.
  if (data.position() != before.size) {
    if (data.state() != before) return {};
    return kept_because(data_path + " ended after " + std::to_string(data.position()) +
                        " bytes, short of the " + std::to_string(before.size) +
                        " its size says, though it did not change");
  }
  if (calls_tracker.run().records != nullptr) {
    prepared->refusal = user_marks_said(data_path, calls_tracker.run());
  } else if (marked_users.unmarked() > 0) {
    prepared->refusal = data_path +
                        " is not wholly a user file of this BBS: the length mark its first record "
                        "carries is missing from " +
                        std::to_string(marked_users.unmarked()) + " of its " +
                        std::to_string(records.record_size) + "-byte records";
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
    problem = Problem{"cannot read " + report::platform::printable(request.data_file_path) +
                      " again" + because(retaken.error)};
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

// Why the new file was not given the page's name, `error` the rename's.
Problem not_given_its_name(const WebFolder& folder, const NewFile& new_file,
                           const report::PageWriter& page, const std::string& page_name,
                           ErrorCode error) {
  if (!folder.names_file(new_file.name(), page.file().identity())) {
    return {"the new page " + folder.path_of(new_file.name()) +
            " was moved or replaced by another process"};
  }
  return {"cannot replace " + folder.path_of(page_name) + because(error)};
}

// The page just published, still at its name. Another account that may
// write the folder can replace the page at any moment; a run says so when
// it sees it, rather than claim the page.
std::optional<Problem> still_published(const WebFolder& folder, const report::PageWriter& page,
                                       const std::string& page_name) {
  if (!folder.names_file(page_name, page.file().identity())) {
    return Problem{
        folder.path_of(page_name) + " was replaced by another process as it was published", false};
  }
  return std::nullopt;
}

// Renames the new file, written whole, over the page `page_name`.
std::optional<Problem> give_its_name(const WebFolder& folder, NewFile& new_file,
                                     const report::PageWriter& page, const std::string& page_name) {
  ErrorCode error = 0;
  if (!new_file.publish_as(page.file(), page_name, error)) {
    return not_given_its_name(folder, new_file, page, page_name, error);
  }
  return still_published(folder, page, page_name);
}

// What has the name of a page that leaves the operator's own alone.
enum class Standing {
  nothing,           // ours is put there, unless something appears meanwhile
  ours,              // a page of ours: replaced, while it is still that file
  operators_own,     // the publishing account's or root's, not ours: left alone, unsaid
  another_accounts,  // any other account's, whatever it holds: left alone, and said
};

struct PageStanding {
  Standing standing = Standing::nothing;
  FileIdentity identity;
  std::string problem;  // another account's: what it is and whose, as said
};

// An entry's kind, as a message says it.
const char* said_as_kind(EntryKind kind) {
  switch (kind) {
    case EntryKind::regular_file:
      return "a file";
    case EntryKind::symbolic_link:
      return "a symbolic link";
    case EntryKind::fifo:
      return "a FIFO";
    case EntryKind::folder:
      return "a folder";
    case EntryKind::none:
    case EntryKind::other:
      break;
  }
  return "a special file";
}

// What has the name `name` now, the entry itself looked at: a link of this
// account's or root's is the operator's own, another account's page of
// ours is that account's.
PageStanding standing_of(const WebFolder& folder, const std::string& name) {
  const FolderEntry entry = folder.entry(name);
  if (entry.kind == EntryKind::none) return {};
  if (!entry.of_this_account_or_root) {
    const std::string whose = entry.owner_name.empty() ? "uid " + std::to_string(entry.owner_id)
                                                       : "account '" + entry.owner_name + "'";
    return {Standing::another_accounts, entry.identity,
            folder.path_of(name) + " is " + said_as_kind(entry.kind) + " of " + whose +
                ", not of this account or root: left as it is; " + name + " not published"};
  }
  if (entry.kind == EntryKind::regular_file && is_our_page(folder, name)) {
    return {Standing::ours, entry.identity, {}};
  }
  return {Standing::operators_own, entry.identity, {}};
}

// Gives the new file, written whole, the name of a page that leaves the
// operator's own alone. Looked at again just before, what has the name is
// replaced only while it is the same page of ours, and where there was
// nothing, nothing that appeared meanwhile is: it is judged as any other.
std::optional<Problem> give_its_name_beside_the_operators(const WebFolder& folder,
                                                          NewFile& new_file,
                                                          const report::PageWriter& page,
                                                          const std::string& page_name) {
  constexpr int most_looks = 3;
  for (int look = 1;; ++look) {
    const PageStanding now = standing_of(folder, page_name);
    if (now.standing == Standing::operators_own) return std::nullopt;
    if (now.standing == Standing::another_accounts) return Problem{now.problem, false};
    ErrorCode error = 0;
    const Replacing replacing =
        now.standing == Standing::ours ? Replacing::that_file : Replacing::nothing;
    if (new_file.publish_as(page.file(), page_name, error, replacing, now.identity)) {
      return still_published(folder, page, page_name);
    }
    if (!name_was_taken(error) || look == most_looks) {
      return not_given_its_name(folder, new_file, page, page_name, error);
    }
  }
}

// Publishes the page of a confirmed reading, or says what the file was
// found to be.
std::optional<Problem> publish_confirmed(const WebFolder& folder, const PublishRequest& request,
                                         Prepared& prepared) {
  if (prepared.refusal) return Problem{*prepared.refusal};
  if (request.learning != nullptr) request.learning->whole = true;
  // Read and checked: let go of it before the page takes a name, which may
  // be another link to it (a link of an open file cannot always be replaced
  // on Windows).
  prepared.data->close();
  return give_its_name(folder, *prepared.new_file, *prepared.writer, request.page->name);
}

// Why a page was left after its data file never read the same twice.
Problem never_settled(const PublishRequest& request, milliseconds settle_time,
                      milliseconds waited) {
  return {report::platform::printable(request.data_file_path) +
          " kept changing: it was never left alone for " + said_as_wait(settle_time) + " within " +
          said_as_wait(waited)};
}

// Why a page that shows only the listed users' calls was not made: the page
// that lists them was not published, for `why`.
Problem without_the_listing(const PublishRequest& request, const PublishRequest& listing,
                            const Problem& why) {
  return {std::string(request.page->name) + " shows only the calls of the users on " +
          listing.page->name + ", which was not published (" + why.reason + ")"};
}

// Removes what runs killed part way left of the page's new files.
void tidy_up(const WebFolder& folder, const std::string& page_name) {
  for (const std::string& name : folder.names_starting(new_name_start(page_name))) {
    if (is_new_file_name(name, page_name)) folder.remove_if_abandoned(name);
  }
}

}  // namespace

bool is_our_page(const WebFolder& folder, const std::string& name) {
  // Ours carry it in their head, well within the first kibibytes.
  constexpr std::size_t looked_at = 4096;
  return folder.start_of(name, looked_at).find(generator_line) != std::string::npos;
}

std::string kept_or_not(const WebFolder& folder, const std::string& page_name) {
  return page_name + (folder.has(page_name) ? " kept" : " not published");
}

std::string said_as_wait(milliseconds wait) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  if (wait.count() > 0 && wait % minutes(1) == milliseconds(0)) {
    return std::to_string(std::chrono::duration_cast<minutes>(wait).count()) + " minutes";
  }
  if (wait.count() > 0 && wait % seconds(1) == milliseconds(0)) {
    return std::to_string(std::chrono::duration_cast<seconds>(wait).count()) + " seconds";
  }
  return std::to_string(wait.count()) + " milliseconds";
}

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
  for (const PublishRequest& request : requests) tidy_up(folder, request.page->name);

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
    if (problems[at]) said_of[at] = said(folder, requests[at].page->name, *problems[at]);
  }
  return said_of;
}

std::optional<std::string> publish_from_readings(const WebFolder& folder, const Page& page,
                                                 const PageReadings& readings,
                                                 bool readings_whole) {
  const std::string page_name = page.name;
  if (page.leaves_the_operators_own) {
    const PageStanding standing = standing_of(folder, page_name);
    if (standing.standing == Standing::operators_own) return std::nullopt;
    if (standing.standing == Standing::another_accounts) return standing.problem;
  }
  tidy_up(folder, page_name);
  if (!readings_whole) {
    return said(folder, page_name,
                {page_name + " is made with the pages before it, and not all of them were "
                             "published"});
  }
  std::optional<NewFile> new_file;
  if (auto failed = create_new_file(folder, page, new_file))
    return said(folder, page_name, *failed);
  // A page of some kilobytes: a buffer to match, not the listings' own.
  constexpr std::size_t buffer_size = std::size_t{16} * 1024;
  report::PageWriter writer(new_file->take_file(), buffer_size);
  writer.convert_record_text(readings.code_page->to_utf8);
  page.write_from_readings(writer, readings);
  if (!writer.flush_all()) {
    return said(
        folder, page_name,
        {"cannot write " + folder.path_of(new_file->name()) + because(writer.write_error())});
  }
  const auto failed = page.leaves_the_operators_own
                          ? give_its_name_beside_the_operators(folder, *new_file, writer, page_name)
                          : give_its_name(folder, *new_file, writer, page_name);
  if (failed) return said(folder, page_name, *failed);
  return std::nullopt;
}

}  // namespace publish
