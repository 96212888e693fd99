// Publishing one page into the web folder.
#include "publish_page.h"

#include <random>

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

}  // namespace

std::optional<std::string> publish_page(const WebFolder& folder, const PublishRequest& request) {
  const PageKind& kind = *request.kind;
  const std::string page_name = kind.page_name;
  const std::string kept = "; " + page_name + " kept";
  const std::string new_prefix = "." + page_name + ".";
  const std::string data_path = report::platform::printable(request.data_file_path);

  for (const std::string& name : folder.names_starting(new_prefix)) {
    if (is_new_file_name(name, new_prefix)) folder.remove_if_abandoned(name);
  }

  report::platform::Opened opened = report::platform::open_for_reading(request.data_file_path);
  if (!opened.file.is_open()) return "cannot open " + data_path + because(opened.error) + kept;
  report::DataFile data(std::move(opened.file));
  if (folder.names_file(page_name, data.identity())) {
    return data_path + " is " + folder.path_of(page_name) + " itself" + kept;
  }
  if (request.last_records > 0 &&
      !data.skip_to_last_records(request.last_records, kind.record_size)) {
    return "cannot take the last calls of " + data_path + ": not a regular file" + kept;
  }

  std::optional<NewFile> new_file;
  for (int attempt = 0; attempt < 8 && !new_file; ++attempt) {
    const std::string name = new_file_name(new_prefix);
    report::platform::Opened created = folder.create_new(name);
    if (created.file.is_open()) {
      new_file.emplace(folder, name, std::move(created.file));
    } else if (attempt == 7 || !name_was_taken(created.error)) {
      return "cannot create a new page in " + folder.path() + because(created.error) + kept;
    }
  }

  report::PageWriter page(new_file->take_file());
  if (request.code_page != nullptr) page.convert_record_text(request.code_page->to_utf8);
  kind.write_page(data, page);
  if (data.read_failed()) return "cannot read " + data_path + because(data.read_error()) + kept;
  if (!page.flush_all()) {
    return "cannot write " + folder.path_of(new_file->name()) + because(page.write_error()) + kept;
  }
  ErrorCode error = 0;
  if (!new_file->publish_as(page.file(), page_name, error)) {
    if (!folder.names_file(new_file->name(), page.file().identity())) {
      return "the new page " + folder.path_of(new_file->name()) +
             " was moved or replaced by another process" + kept;
    }
    return "cannot replace " + folder.path_of(page_name) + because(error) + kept;
  }
  // Another account that may write the folder can replace the page at any
  // moment; a run says so when it sees it, rather than claim the page.
  if (!folder.names_file(page_name, page.file().identity())) {
    return folder.path_of(page_name) + " was replaced by another process as it was published";
  }
  return std::nullopt;
}

}  // namespace publish
