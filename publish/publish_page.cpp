// Publishing one page into the web folder.
#include "publish_page.h"

#include <random>

#include "data_file_kind.h"

namespace publish {
namespace {

// The new file's name: the page's, hidden, with 64 random bits, so no other
// account can plant something at it beforehand.
std::string new_file_name(const std::string& prefix) {
  std::random_device random;
  std::uint64_t bits = (std::uint64_t{random()} << 32) | random();
  std::string name = prefix;
  constexpr char hex[] = "0123456789abcdef";
  for (int digit = 0; digit < 16; ++digit, bits >>= 4) name += hex[bits & 0xF];
  return name + ".new";
}

// Whether `name` is a new file name made from `prefix` by new_file_name.
bool is_new_file_name(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 16 + 4 || !name.starts_with(prefix) ||
      !name.ends_with(".new")) {
    return false;
  }
  for (std::size_t at = prefix.size(); at < prefix.size() + 16; ++at) {
    const char c = name[at];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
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
  bool data_changed = false;  // the file changed while it was read: read again
  std::optional<std::string> problem;
};

Reading changed() { return {true, std::nullopt}; }
Reading kept_because(std::string problem) { return {false, std::move(problem)}; }

// What the run's other data file is, to tell a mix-up of the two.
enum class OtherFile {
  unknown,    // not a user file, or not read: it cannot be opened, or is no regular file
  user_file,  // a user file of either layout, by the mark of its first record
  same_file,  // the very file the page is being made from
};

// What the file at `path` is beside `data`. A pipe is not read from: its
// bytes are another reader's.
OtherFile other_file(const Path& path, const report::DataFile& data) {
  report::OpenedDataFile opened = report::DataFile::open(path, report::platform::PipeWait::never);
  if (!opened.file || !opened.file->state().regular) return OtherFile::unknown;
  if (report::platform::same_file(opened.file->identity(), data.identity())) {
    return OtherFile::same_file;
  }
  return layout::user_layout_marked(opened.file->first_bytes(layout::bytes_telling_the_layout)) !=
                 nullptr
             ? OtherFile::user_file
             : OtherFile::unknown;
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

// What a data file can make its page from: the layout its records are read
// in, or why it cannot make the page.
struct DataCheck {
  const layout::Layout* records = nullptr;
  std::optional<std::string> problem;
};

DataCheck refused(std::string problem) { return {nullptr, std::move(problem)}; }

std::string user_records(std::size_t size) { return std::to_string(size) + "-byte user records"; }

// Whether `data`, in its state `state` before reading, can make the page of
// `request`, by the one rule of what a data file is.
DataCheck check_kind(report::DataFile& data, const report::platform::FileState& state,
                     const PublishRequest& request, const std::string& data_path) {
  const layout::Layout* marked =
      layout::user_layout_marked(data.first_bytes(layout::bytes_telling_the_layout));
  const std::string holds = data_path + " holds " + std::to_string(state.size) + " bytes";
  if (request.kind->data_kind == DataKind::user_file) {
    // An empty file makes a page with an empty table.
    if (state.size == 0) return {&layout::user::packed, std::nullopt};
    if (marked == nullptr && state.size < layout::user::packed.record_size) {
      return refused(holds + ", less than one user record (" +
                     std::to_string(layout::user::packed.record_size) + " or " +
                     std::to_string(layout::user::unix_port.record_size) + " bytes)");
    }
    if (marked == nullptr) {
      const std::string swapped =
          other_file(request.other_data_file_path, data) == OtherFile::user_file
              ? ", and the callers log given is a user file (were the two files given the wrong "
                "way round?)"
              : "";
      return refused(data_path + " is not a user file of this BBS: its first record carries the " +
                     "length mark " + std::to_string(layout::user::length_mark_value) +
                     " neither at byte " +
                     std::to_string(layout::user::packed.offset_of(layout::user::length_mark)) +
                     " (" + user_records(layout::user::packed.record_size) + ") nor at byte " +
                     std::to_string(layout::user::unix_port.offset_of(layout::user::length_mark)) +
                     " (" + user_records(layout::user::unix_port.record_size) + ")" + swapped);
    }
    if (!layout::holds_whole_records(state.size, *marked)) {
      return refused(holds + ", not a whole number of " + user_records(marked->record_size));
    }
    return {marked, std::nullopt};
  }
  if (marked != nullptr) {
    std::string mix_up;
    switch (other_file(request.other_data_file_path, data)) {
      case OtherFile::same_file:
        mix_up = " (the user file was given twice)";
        break;
      case OtherFile::user_file:
        mix_up = " (both files given are user files)";
        break;
      case OtherFile::unknown:
        mix_up = " (were the two files given the wrong way round?)";
        break;
    }
    return refused(data_path + " is a user file, not a callers log" + mix_up);
  }
  if (!layout::holds_whole_records(state.size, layout::caller::records)) {
    return refused(holds + ", not a whole number of " +
                   std::to_string(layout::caller::records.record_size) + "-byte calls");
  }
  return {&layout::caller::records, std::nullopt};
}

// One reading of the data file into a new page, published when the file
// stayed as it was throughout.
Reading publish_reading(const WebFolder& folder, const PublishRequest& request) {
  const PageKind& kind = *request.kind;
  const std::string page_name = kind.page_name;
  const std::string kept = "; " + kept_or_not(folder, page_name);
  const std::string new_prefix = "." + page_name + ".";
  const std::string data_path = report::platform::printable(request.data_file_path);
  if (request.learning != nullptr) start_learning(*request.learning);

  // A pipe is not waited for: it is refused as soon as it is open.
  report::OpenedDataFile opened =
      report::DataFile::open(request.data_file_path, report::platform::PipeWait::never);
  if (!opened.file) return kept_because("cannot open " + data_path + because(opened.error) + kept);
  report::DataFile& data = *opened.file;
  const report::platform::FileState before = data.state();
  // Another name of the data file at the page's name is replaced by the
  // page, which leaves the data file whole under its own names.
  if (folder.names_file(page_name, data.identity()) &&
      (before.names <= 1 || is_entry_of(folder, request.data_file_path, page_name))) {
    return kept_because(data_path + " is " + folder.path_of(page_name) + " itself" + kept);
  }
  // A pipe or a device can neither be checked for a whole, unchanging file
  // nor be known to end.
  if (!before.regular) return kept_because(data_path + " is not a regular file" + kept);
  // Cut as its first bytes were read, the file is read again.
  if (data.first_bytes(layout::bytes_telling_the_layout).size() <
          std::min<unsigned long long>(before.size, layout::bytes_telling_the_layout) &&
      !data.read_failed()) {
    return changed();
  }
  const DataCheck check = check_kind(data, before, request, data_path);
  if (check.problem) return kept_because(*check.problem + kept);
  const layout::Layout& records = *check.records;
  if (request.last_records > 0) {
    if (const auto failure =
            data.skip_to_last_records(request.last_records, records.record_size, request.filter)) {
      return kept_because("cannot take the last calls of " + data_path + because(*failure) + kept);
    }
  }

  std::optional<NewFile> new_file;
  constexpr int name_tries = 8;
  for (int attempt = 1; attempt <= name_tries && !new_file; ++attempt) {
    const std::string name = new_file_name(new_prefix);
    report::platform::Opened created = folder.create_new(name);
    if (created.file.is_open()) {
      new_file.emplace(folder, name, std::move(created.file));
    } else if (attempt == name_tries || !name_was_taken(created.error)) {
      return kept_because("cannot create a new page in " + folder.path() + because(created.error) +
                          kept);
    }
  }

  report::PageWriter page(new_file->take_file());
  if (request.code_page != nullptr) page.convert_record_text(request.code_page->to_utf8);
  const bool user_file = kind.data_kind == DataKind::user_file;
  MarkedUserRecords marked_users(records, request.filter);
  kind.write_page(data, page, records.record_size, user_file ? &marked_users : request.filter);
  if (data.read_failed()) {
    return kept_because("cannot read " + data_path + because(data.read_error()) + kept);
  }
  if (!page.flush_all()) {
    return kept_because("cannot write " + folder.path_of(new_file->name()) +
                        because(page.write_error()) + kept);
  }
  // Cut, rewritten or replaced meanwhile, the file may have given a page
  // that is part of one version and part of another, or of none.
  const report::platform::FileState after = data.state();
  if (after.size != before.size || after.modified != before.modified ||
      after.changed != before.changed || data.position() != before.size ||
      !report::platform::same_file(report::platform::identity_at(request.data_file_path),
                                   data.identity())) {
    return changed();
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
  data.close();
  ErrorCode error = 0;
  if (!new_file->publish_as(page.file(), page_name, error)) {
    if (!folder.names_file(new_file->name(), page.file().identity())) {
      return kept_because("the new page " + folder.path_of(new_file->name()) +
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

}  // namespace

std::string kept_or_not(const WebFolder& folder, const std::string& page_name) {
  return page_name + (folder.has(page_name) ? " kept" : " not published");
}

std::optional<std::string> publish_page(const WebFolder& folder, const PublishRequest& request) {
  const std::string page_name = request.kind->page_name;
  const std::string new_prefix = "." + page_name + ".";
  for (const std::string& name : folder.names_starting(new_prefix)) {
    if (is_new_file_name(name, new_prefix)) folder.remove_if_abandoned(name);
  }
  // The BBS rewrites its files in moments; a file that keeps changing is
  // left for the next run.
  constexpr int readings = 5;
  constexpr unsigned pause_milliseconds = 200;
  for (int reading = 1;; ++reading) {
    Reading outcome = publish_reading(folder, request);
    if (!outcome.data_changed) return outcome.problem;
    if (reading == readings) {
      return report::platform::printable(request.data_file_path) + " changed while it was read, " +
             std::to_string(readings) + " times running; " + kept_or_not(folder, page_name);
    }
    report::platform::pause(pause_milliseconds);
  }
}

}  // namespace publish
