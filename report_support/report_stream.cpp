// The report stream: buffered, binary, LF stored as CR LF.
#include <algorithm>
#include <cstring>

#include "report_support.h"

namespace report {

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

char* reserve_output(ReportStream& stream, std::size_t size) {
  if (stream.buffer.size() - stream.used < size) flush_report_stream(stream);
  return stream.buffer.data() + stream.used;
}

void write_text(ReportStream& stream, std::string_view text) {
  while (!text.empty()) {
    // Each byte takes at most two in stored form.
    const std::size_t part = std::min(text.size(), io_block_size / 2);
    char* out = reserve_output(stream, 2 * part);
    commit_output(stream, store_text(text.substr(0, part), out));
    text.remove_prefix(part);
  }
}

void write_stored_bytes(ReportStream& stream, std::string_view bytes) {
  while (!bytes.empty()) {
    if (stream.used == stream.buffer.size()) flush_report_stream(stream);
    const std::size_t take = std::min(bytes.size(), stream.buffer.size() - stream.used);
    std::memcpy(stream.buffer.data() + stream.used, bytes.data(), take);
    stream.used += take;
    bytes.remove_prefix(take);
  }
}

void write_unsigned(ReportStream& stream, unsigned value) {
  std::array<char, 10> digits{};
  auto first = digits.end();
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const auto count = static_cast<std::size_t>(digits.end() - first);
  char* out = reserve_output(stream, count);
  std::memcpy(out, first, count);
  commit_output(stream, out + count);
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
