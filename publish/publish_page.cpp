// Publishing one page into the web folder.
#include "publish_page.h"

#include <algorithm>
#include <random>
#include <string_view>

#include "data_file_kind.h"
#include "front_page.h"
#include "user_marks.h"

namespace publish {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A new page's name: the page's, hidden, then 64 random bits, so no other
// account can plant something at it beforehand: ".user.htm.0123456789abcdef.new".
constexpr std::size_t new_name_digits = 16;
constexpr std::string_view new_name_end = ".new";

std::string new_name_start(const std::string& page_name) { return "." + page_name + "."; }

std::string new_file_name(const std::string& page_name) {
  std::random_device random;
  std::uint64_t bits = (std::uint64_t{random()} << 32) | random();
  std::string name = new_name_start(page_name);
  constexpr char hex[] = "0123456789abcdef";
  for (std::size_t digit = 0; digit < new_name_digits; ++digit, bits >>= 4) {
    name += hex[bits & 0xF];
  }
  return name += new_name_end;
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
  bool publish_as(const File& written, const std::string& page_name, ErrorCode& error) {
    published_ = folder_.publish(written, name_, page_name, error);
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

// What one reading of the data file came to.
struct Reading {
  std::optional<std::string> problem;  // why the page was kept; nothing: published
  bool read_again = false;             // the file changed, or has not settled yet
  nanoseconds settles_in{0};           // read_again: how long until it will have settled
  bool stamped_ahead = false;          // its change stamp is ahead of this machine's clock
};

Reading kept_because(std::string problem) { return {.problem = std::move(problem)}; }
Reading changed() { return {.problem = std::nullopt, .read_again = true}; }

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

// A page that shows only the last calls reads none before them: those are
// looked at for a run of marks here, before the new page is made. Nothing
// when none was seen, else the page kept.
std::optional<Reading> calls_before_the_page(const PublishRequest& request, report::DataFile& data,
                                             layout::UserMarkTracker& tracker,
                                             const std::string& kept) {
  const std::string data_path = report::platform::printable(request.data_file_path);
  if (const auto failure =
          callers_log::watch_for_user_marks(data, 0, data.next_record_at(), tracker)) {
    return kept_because("cannot read " + data_path + because(*failure) + kept);
  }
  if (tracker.run().records != nullptr) {
    return kept_because(user_marks_said(data_path, tracker.run()) + kept);
  }
  return std::nullopt;
}

// Whether the notes take a reading of their own before the page's: when
// the page shows only the last records (the notes count them all), and when
// it shows every record, whose loop asks no filter and is quicker read
// twice than asking one of each record.
bool notes_apart(const PublishRequest& request) {
  return request.notes != nullptr && (request.last_records > 0 || request.filter == nullptr);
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

// A data file opened, looked at and found fit to make its page from.
struct CheckedData {
  std::optional<report::DataFile> data;
  report::platform::FileState before;  // as it was looked at
  const layout::Layout* records = nullptr;
};

// How long a file must have been left alone: a coarse clock's stamp may be
// up to two seconds older than the change it marks.
nanoseconds settle_time_of(const report::platform::FileState& state, milliseconds settle_time) {
  constexpr std::chrono::seconds coarse_clock_step(2);
  return report::platform::change_stamped_coarsely(state) ? settle_time + coarse_clock_step
                                                          : nanoseconds(settle_time);
}

// Nothing when the file in `state` has been left alone for the settle
// time; else how long until it will have been.
std::optional<Reading> unsettled(const report::platform::FileState& state,
                                 milliseconds settle_time) {
  const nanoseconds age = report::platform::change_age(state);
  const nanoseconds needed = settle_time_of(state, settle_time);
  if (age >= needed) return std::nullopt;
  return Reading{.problem = std::nullopt,
                 .read_again = true,
                 .settles_in = needed - age,
                 .stamped_ahead = age < nanoseconds(0)};
}

// Opens the data file and looks at it: nothing when it is one settled
// version fit to make the page from, else what became of the reading.
std::optional<Reading> open_and_check(const WebFolder& folder, const PublishRequest& request,
                                      const std::string& kept, CheckedData& checked) {
  const Page& page = *request.page;
  const std::string data_path = report::platform::printable(request.data_file_path);
  // A pipe is not waited for: it is refused as soon as it is open.
  report::OpenedDataFile opened =
      report::DataFile::open(request.data_file_path, report::platform::PipeWait::never);
  if (!opened.file) return kept_because("cannot open " + data_path + because(opened.error) + kept);
  report::DataFile& data = checked.data.emplace(std::move(*opened.file));
  const report::platform::FileState& before = checked.before = data.state();
  // Another name of the data file at the page's name is replaced by the
  // page, which leaves the data file whole under its own names.
  if (folder.names_file(page.name, data.identity()) &&
      (before.names <= 1 || is_entry_of(folder, request.data_file_path, page.name))) {
    return kept_because(data_path + " is " + folder.path_of(page.name) + " itself" + kept);
  }
  // A pipe or a device can neither be checked for a whole, unchanging file
  // nor be known to end.
  if (!before.regular) return kept_because(data_path + " is not a regular file" + kept);
  // The version looked at ends where the file ended then.
  data.read_no_further_than(before.size);
  if (data.holds_byte_at(before.size)) {
    // Grown since, or a file whose size says nothing of what it holds.
    const report::platform::FileState now = data.state();
    if (now == before) {
      return kept_because(
          data_path + " holds more than its size says (" + std::to_string(before.size) +
          " bytes), as the files of /proc do: no whole version of it can be told" + kept);
    }
    return unsettled(now, request.settle_time).value_or(changed());
  }
  if (auto young = unsettled(before, request.settle_time)) return young;
  // Cut as its first bytes were read, the file is read again.
  if (data.first_bytes(layout::bytes_telling_the_layout).size() <
          std::min<unsigned long long>(before.size, layout::bytes_telling_the_layout) &&
      !data.read_failed()) {
    return changed();
  }
  const DataCheck check = page.data->check({data, before, data_path, request.other_data_file_path});
  if (check.problem) return kept_because(*check.problem + kept);
  checked.records = check.records;
  if (notes_apart(request)) {
    request.notes->note_every_record(data, check.records->record_size, request.filter);
    if (data.read_failed()) {
      return kept_because("cannot read " + data_path + because(data.read_error()) + kept);
    }
  }
  // After the notes' own reading, every record (the last ones of them all
  // when the page shows those alone) is read again from the start.
  if (request.last_records > 0 || notes_apart(request)) {
    const unsigned long long shown = request.last_records > 0 ? request.last_records : ~0ULL;
    if (const auto failure =
            data.skip_to_last_records(shown, check.records->record_size, request.filter)) {
      return kept_because("cannot take the last " + std::string(page.data->record_noun) + " of " +
                          data_path + because(*failure) + kept);
    }
  }
  return std::nullopt;
}

// Creates the new file the page is written to, under a name no file had.
std::optional<Reading> create_new_file(const WebFolder& folder, const Page& page,
                                       const std::string& kept, std::optional<NewFile>& new_file) {
  constexpr int name_tries = 8;
  for (int attempt = 1; attempt <= name_tries; ++attempt) {
    std::string name = new_file_name(page.name);
    report::platform::Opened created = folder.create_new(name);
    if (created.file.is_open()) {
      new_file.emplace(folder, std::move(name), std::move(created.file));
      return std::nullopt;
    }
    if (attempt == name_tries || !name_was_taken(created.error)) {
      return kept_because("cannot create a new page in " + folder.path() + because(created.error) +
                          kept);
    }
  }
  return std::nullopt;
}

// Whether the data file is still the version looked at: neither cut,
// rewritten nor replaced while it was read, so that the page is wholly made
// of that version.
bool still_as_looked_at(const PublishRequest& request, const CheckedData& checked) {
  const report::DataFile& data = *checked.data;
  return data.state() == checked.before && data.position() == checked.before.size &&
         report::platform::same_file(report::platform::identity_at(request.data_file_path),
                                     data.identity());
}

// Renames the new file, written whole, over the page `page_name`.
Reading give_its_name(const WebFolder& folder, NewFile& new_file, const report::PageWriter& page,
                      const std::string& page_name, const std::string& kept) {
  ErrorCode error = 0;
  if (!new_file.publish_as(page.file(), page_name, error)) {
    if (!folder.names_file(new_file.name(), page.file().identity())) {
      return kept_because("the new page " + folder.path_of(new_file.name()) +
                          " was moved or replaced by another process" + kept);
    }
    return kept_because("cannot replace " + folder.path_of(page_name) + because(error) + kept);
  }
  // Another account that may write the folder can replace the page at any
  // moment; a run says so when it sees it, rather than claim the page.
  if (!folder.names_file(page_name, page.file().identity())) {
    return kept_because(folder.path_of(page_name) +
                        " was replaced by another process as it was published");
  }
  return {};
}

// Gives the written page its name, unless the data file changed meanwhile.
Reading publish_if_settled(const WebFolder& folder, const PublishRequest& request,
                           CheckedData& checked, const MarkedUserRecords& marked_users,
                           const layout::UserMarkTracker& calls_tracker, NewFile& new_file,
                           const report::PageWriter& page, const std::string& kept) {
  const std::string data_path = report::platform::printable(request.data_file_path);
  const layout::Layout& records = *checked.records;
  if (!still_as_looked_at(request, checked)) return changed();
  if (calls_tracker.run().records != nullptr) {
    return kept_because(user_marks_said(data_path, calls_tracker.run()) + kept);
  }
  if (marked_users.unmarked() > 0) {
    return kept_because(data_path +
                        " is not wholly a user file of this BBS: the length mark its first record "
                        "carries is missing from " +
                        std::to_string(marked_users.unmarked()) + " of its " +
                        std::to_string(records.record_size) + "-byte records" + kept);
  }
  if (request.learning != nullptr) request.learning->whole = true;
  // Read and checked: let go of it before the page takes a name, which may
  // be another link to it (a link of an open file cannot always be replaced
  // on Windows).
  checked.data->close();
  return give_its_name(folder, new_file, page, request.page->name, kept);
}

// One reading of the data file into a new page, published when the file had
// settled before it and stayed as it was throughout.
Reading publish_reading(const WebFolder& folder, const PublishRequest& request) {
  const Page& page = *request.page;
  const std::string kept = "; " + kept_or_not(folder, page.name);
  if (request.learning != nullptr) start_learning(*request.learning);
  if (request.notes != nullptr) request.notes->start_over();
  CheckedData checked;
  if (auto unfit = open_and_check(folder, request, kept, checked)) return std::move(*unfit);
  layout::UserMarkTracker calls_tracker;
  if (page.data->no_run_of_user_marks) {
    if (auto unfit = calls_before_the_page(request, *checked.data, calls_tracker, kept)) {
      return std::move(*unfit);
    }
  }
  std::optional<NewFile> new_file;
  if (auto failed = create_new_file(folder, page, kept, new_file)) return std::move(*failed);

  report::PageWriter writer(new_file->take_file());
  if (request.code_page != nullptr) writer.convert_record_text(request.code_page->to_utf8);
  report::DataFile& data = *checked.data;
  // Noted as the page reads them, unless noted already, every one.
  report::RecordFilter* shown = request.filter;
  if (request.notes != nullptr && !notes_apart(request)) {
    shown = &request.notes->noting(request.filter);
  }
  MarkedUserRecords marked_users(*checked.records, shown);
  CallsWatchedForUserMarks watched_calls(data.next_record_at(), calls_tracker, shown);
  report::RecordFilter* read_through = page.data->every_record_marked    ? &marked_users
                                       : page.data->no_run_of_user_marks ? &watched_calls
                                                                         : shown;
  page.write_page(data, writer, checked.records->record_size, read_through);
  if (data.read_failed()) {
    return kept_because("cannot read " + report::platform::printable(request.data_file_path) +
                        because(data.read_error()) + kept);
  }
  if (!writer.flush_all()) {
    return kept_because("cannot write " + folder.path_of(new_file->name()) +
                        because(writer.write_error()) + kept);
  }
  // Kept only at the end, not copied as every record goes by.
  if (request.notes != nullptr && request.notes->last_records_kept() > 0) {
    if (const auto failure =
            note_last_records(data, checked.records->record_size, request.filter, *request.notes)) {
      return kept_because("cannot read back the last " + std::string(page.data->record_noun) +
                          " of " + report::platform::printable(request.data_file_path) +
                          because(*failure) + kept);
    }
  }
  return publish_if_settled(folder, request, checked, marked_users, calls_tracker, *new_file,
                            writer, kept);
}

// Why a page was left after its data file never settled.
std::string never_settled(const WebFolder& folder, const PublishRequest& request,
                          const Reading& last, milliseconds waited) {
  const std::string data_path = report::platform::printable(request.data_file_path);
  const std::string kept = "; " + kept_or_not(folder, request.page->name);
  if (last.stamped_ahead) {
    return data_path + " was last changed ahead of this machine's clock, and was still ahead " +
           "after " + said_as_wait(waited) + " (has the share it is on a clock of its own?)" + kept;
  }
  return data_path + " kept changing: it was never left alone for " +
         said_as_wait(request.settle_time) + " within " + said_as_wait(waited) + kept;
}

// Writes a page made from the other pages' readings, and publishes it.
std::optional<std::string> publish_from_readings(const WebFolder& folder,
                                                 const PublishRequest& request) {
  const Page& page = *request.page;
  const std::string kept = "; " + kept_or_not(folder, page.name);
  if (!request.readings_whole) {
    return std::string(page.name) + " is made with the pages before it, and not all of them were " +
           "published" + kept;
  }
  std::optional<NewFile> new_file;
  if (auto failed = create_new_file(folder, page, kept, new_file)) return failed->problem;
  // A page of some kilobytes: a buffer to match, not the listings' own.
  constexpr std::size_t buffer_size = std::size_t{16} * 1024;
  report::PageWriter writer(new_file->take_file(), buffer_size);
  writer.convert_record_text(request.readings->code_page->to_utf8);
  page.write_from_readings(writer, *request.readings);
  if (!writer.flush_all()) {
    return "cannot write " + folder.path_of(new_file->name()) + because(writer.write_error()) +
           kept;
  }
  return give_its_name(folder, *new_file, writer, page.name, kept).problem;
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

std::optional<std::string> publish_page(const WebFolder& folder, const PublishRequest& request) {
  const std::string page_name = request.page->name;
  if (request.page->leaves_the_operators_own && folder.has(page_name) &&
      !is_our_page(folder, page_name)) {
    return std::nullopt;
  }
  for (const std::string& name : folder.names_starting(new_name_start(page_name))) {
    if (is_new_file_name(name, page_name)) folder.remove_if_abandoned(name);
  }
  if (request.page->write_from_readings != nullptr) return publish_from_readings(folder, request);
  // A file is read again while it changes, within the bound; a few readings
  // at least, however short the settle time.
  const milliseconds bound = request.settle_time * settle_times_waited;
  constexpr int fewest_readings = 5;
  const auto start = std::chrono::steady_clock::now();
  for (int reading = 1;; ++reading) {
    const Reading outcome = publish_reading(folder, request);
    if (!outcome.read_again) return outcome.problem;
    const auto waited = std::chrono::steady_clock::now() - start;
    // A file that cannot settle within the bound is left at once; one that
    // changed as it was read gets a few readings.
    const bool young = outcome.settles_in > nanoseconds(0);
    if (waited + outcome.settles_in > bound && (young || reading >= fewest_readings)) {
      return never_settled(folder, request, outcome, bound);
    }
    // Changed with no newer stamp (another file moved to its name): a
    // moment's pause rather than a busy loop.
    const auto pause = young ? std::chrono::ceil<milliseconds>(outcome.settles_in)
                             : request.settle_time / settle_times_waited;
    report::platform::pause(static_cast<unsigned>(std::min(pause, bound).count()));
  }
}

}  // namespace publish
