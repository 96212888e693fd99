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
  NewFile(const WebFolder& folder, std::string name, Handle handle)
      : folder_(folder), name_(std::move(name)), handle_(handle) {}
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    (void)report::platform::close_handle(handle_);
    if (!published_) folder_.remove(name_);
  }
  Handle handle() const { return handle_; }
  const std::string& name() const { return name_; }
  bool publish_as(const std::string& page_name, ErrorCode& error) {
    published_ = folder_.publish(handle_, name_, page_name, error);
    return published_;
  }

 private:
  const WebFolder& folder_;
  std::string name_;
  Handle handle_;
  bool published_ = false;
};

}  // namespace

std::optional<std::string> publish_page(const WebFolder& folder, const PublishRequest& request) {
  const PageKind& kind = *request.kind;
  const std::string page_name = kind.page_name;
  const std::string kept = "; " + page_name + " kept";
  const std::string new_prefix = "." + page_name + ".";

  for (const std::string& name : folder.names_starting(new_prefix)) {
    if (is_new_file_name(name, new_prefix)) folder.remove_if_abandoned(name);
  }

  auto data = report::DataFile::open(request.data_file_path.c_str());
  if (!data) {
    return "cannot open " + request.data_file_path + because(report::platform::last_error()) + kept;
  }
  if (folder.names_file(page_name, data->identity())) {
    return request.data_file_path + " is " + folder.path_of(page_name) + " itself" + kept;
  }
  if (request.last_records > 0 &&
      !data->skip_to_last_records(request.last_records, kind.record_size)) {
    return "cannot take the last calls of " + request.data_file_path + ": not a regular file" +
           kept;
  }

  std::optional<NewFile> new_file;
  for (int attempt = 0; attempt < 8 && !new_file; ++attempt) {
    Handle handle = report::platform::no_handle;
    ErrorCode error = 0;
    const std::string name = new_file_name(new_prefix);
    if (folder.create_new(name, handle, error)) {
      new_file.emplace(folder, name, handle);
    } else if (attempt == 7 || !name_was_taken(error)) {
      return "cannot create a new page in " + folder.path() + because(error) + kept;
    }
  }

  report::PageWriter page(new_file->handle(), report::PageWriter::AtClose::keep_handle_open);
  if (request.code_page != nullptr) page.convert_record_text(request.code_page->to_utf8);
  kind.write_page(*data, page);
  if (data->read_failed()) {
    return "cannot read " + request.data_file_path + because(data->read_error()) + kept;
  }
  if (!page.close()) {
    return "cannot write " + folder.path_of(new_file->name()) + because(page.write_error()) + kept;
  }
  ErrorCode error = 0;
  if (!new_file->publish_as(page_name, error)) {
    return "cannot replace " + folder.path_of(page_name) + because(error) + kept;
  }
  return std::nullopt;
}

}  // namespace publish
