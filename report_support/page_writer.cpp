// The page writer: one buffer, one way in (append), one way out (flush).
#include "page_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace report {
namespace {

// The page form of a byte that cell text may not carry as it is.
std::string_view cell_reference(unsigned char byte) {
  switch (byte) {
    case '&':
      return ampersand_reference;
    case '<':
      return less_than_reference;
    case '>':
      return greater_than_reference;
    default:
      return page_line_end;  // LF
  }
}

}  // namespace

std::string escaped_text(std::string_view text) {
  std::string page_text;
  for (const char c : text) {
    switch (c) {
      case '&':
      case '<':
      case '>':
        page_text += cell_reference(static_cast<unsigned char>(c));
        break;
      case '"':
        page_text += quote_reference;
        break;
      default:
        page_text += c;
    }
  }
  return page_text;
}

PageWriter::PageWriter(platform::File file, std::size_t buffer_size)
    : file_(std::move(file)),
      buffer_(std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(buffer_size, 1))),
      capacity_(std::max<std::size_t>(buffer_size, 1)) {}

void PageWriter::write(std::string_view text) {
  for (;;) {
    const std::size_t line_end = text.find('\n');
    append(text.substr(0, line_end));
    if (line_end == std::string_view::npos) return;
    append(page_line_end);
    text.remove_prefix(line_end + 1);
  }
}

char* BoundedWriter::put_stop(char* at, unsigned char byte) const {
  if ((byte & 0x80) != 0) {  // stops only to be converted
    const Utf8Char& form = (*to_utf8_)[byte];
    std::memcpy(at, form.bytes, sizeof form.bytes);
    return at + form.size;
  }
  const std::string_view reference = cell_reference(byte);
  std::memcpy(at, reference.data(), reference.size());
  return at + reference.size();
}

void BoundedWriter::outgrew_room(std::size_t written, std::size_t room) {
  (void)std::fprintf(stderr, "a piece of %zu bytes was written into room for %zu\n", written, room);
  std::abort();
}

char* PageWriter::reserve_elsewhere(std::size_t size) {
  flush();
  if (size <= capacity_ - used_) return buffer_.get() + used_;
  if (scratch_size_ < size) {
    scratch_ = std::make_unique_for_overwrite<char[]>(size);
    scratch_size_ = size;
  }
  in_scratch_ = true;
  return scratch_.get();
}

void PageWriter::commit_from_scratch(const char* end) {
  in_scratch_ = false;
  append_across_flushes({scratch_.get(), static_cast<std::size_t>(end - scratch_.get())});
}

void PageWriter::append_across_flushes(std::string_view page_bytes) {
  while (!page_bytes.empty()) {
    if (used_ == capacity_) flush();
    const std::size_t take = std::min(page_bytes.size(), capacity_ - used_);
    std::memcpy(buffer_.get() + used_, page_bytes.data(), take);
    used_ += take;
    page_bytes.remove_prefix(take);
  }
}

void PageWriter::flush() {
  // After a failure the rest of the output is dropped: a page with a hole
  // in it is no better than a short one, and the failure is already known.
  if (!failed_ && used_ > 0 && !platform::write_all(file_, buffer_.get(), used_)) {
    failed_ = true;
    write_error_ = platform::last_error();
  }
  used_ = 0;
}

bool PageWriter::close() {
  if (!file_.is_open()) return false;
  flush();
  const bool closed = file_.close();
  return !failed_ && closed;
}

}  // namespace report
