// The report stream: buffered, binary, LF stored as CR LF.
#include <algorithm>
#include <cstring>

#include "report_support.h"

namespace report {
namespace {

void append_bytes(ReportStream& stream, std::string_view bytes) {
  while (!bytes.empty()) {
    if (stream.used == stream.buffer.size()) flush_report_stream(stream);
    const std::size_t take = std::min(bytes.size(), stream.buffer.size() - stream.used);
    std::memcpy(stream.buffer.data() + stream.used, bytes.data(), take);
    stream.used += take;
    bytes.remove_prefix(take);
  }
}

}  // namespace

ReportCreation create_report_stream(const char* path, const DataFile& data_file,
                                    ReportStream& stream) {
  platform::WriteTarget target;
  if (!platform::open_for_writing(path, target)) return ReportCreation::failed;
  if (platform::same_file(target.identity, data_file.identity)) {
    platform::close_handle(target.handle);
    return ReportCreation::names_data_file;
  }
  if (target.is_regular_file && !platform::truncate_to_empty(target.handle)) {
    platform::close_handle(target.handle);
    return ReportCreation::failed;
  }
  stream.handle = target.handle;
  stream.failed = false;
  stream.used = 0;
  return ReportCreation::created;
}

void write_text(ReportStream& stream, std::string_view text) {
  for (;;) {
    const std::size_t line_end = text.find('\n');
    if (line_end == std::string_view::npos) {
      append_bytes(stream, text);
      return;
    }
    append_bytes(stream, text.substr(0, line_end));
    append_bytes(stream, "\r\n");
    text.remove_prefix(line_end + 1);
  }
}

void write_unsigned(ReportStream& stream, unsigned value) {
  std::array<char, 10> digits{};
  auto first = digits.end();
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  append_bytes(stream, std::string_view(first, digits.end()));
}

bool flush_report_stream(ReportStream& stream) {
  // After a failure the rest of the output is dropped: a page with a hole
  // in it is no better than a short one, and the failure is already known.
  if (!stream.failed && stream.used > 0 &&
      !platform::write_all(stream.handle, stream.buffer.data(), stream.used)) {
    stream.failed = true;
  }
  stream.used = 0;
  return !stream.failed;
}

bool close_report_stream(ReportStream& stream) {
  const bool flushed = flush_report_stream(stream);
  const bool closed = platform::close_handle(stream.handle);
  stream.handle = platform::no_handle;
  return flushed && closed;
}

}  // namespace report
