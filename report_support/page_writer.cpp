// The page writer: one buffer, one way in (append), one way out (flush).
#include "page_writer.h"

#include <algorithm>
#include <utility>

namespace report {
namespace {

// The stored form of a byte that cell text may not carry as it is.
std::string_view cell_reference(char byte) {
  switch (byte) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return stored_line_end;  // LF
  }
}

bool needs_care(char byte) {
  return (byte == '&') | (byte == '<') | (byte == '>') | (byte == '\n');
}

// Whether any byte needs more than a copy. Written without early exits so
// the compiler can test many bytes at once: most cell text is clean.
bool any_needs_care(std::string_view value) {
  bool found = false;
  for (const char byte : value) found |= needs_care(byte);
  return found;
}

bool is_high(char byte) { return (static_cast<unsigned char>(byte) & 0x80) != 0; }

// Whether every byte is below 128; written like any_needs_care.
bool is_ascii(std::string_view value) {
  unsigned char bits = 0;
  for (const char byte : value) bits |= static_cast<unsigned char>(byte);
  return (bits & 0x80) == 0;
}

}  // namespace

PageWriter::PageWriter(platform::File file, std::size_t buffer_size)
    : file_(std::move(file)),
      buffer_(std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(buffer_size, 1))),
      capacity_(std::max<std::size_t>(buffer_size, 1)) {}

void PageWriter::write(std::string_view text) {
  for (;;) {
    const std::size_t line_end = text.find('\n');
    append(text.substr(0, line_end));
    if (line_end == std::string_view::npos) return;
    append(stored_line_end);
    text.remove_prefix(line_end + 1);
  }
}

void PageWriter::write_text_cell_value(std::span<const unsigned char> field) {
  std::string_view value(reinterpret_cast<const char*>(field.data()), field.size());
  value = value.substr(0, value.find('\0'));
  if (!any_needs_care(value) && (to_utf8_ == nullptr || is_ascii(value))) {
    append(value);
    return;
  }
  const auto needs_more_than_a_copy = [this](char byte) {
    return needs_care(byte) || (to_utf8_ != nullptr && is_high(byte));
  };
  while (!value.empty()) {
    const auto special = std::find_if(value.begin(), value.end(), needs_more_than_a_copy);
    const auto clean = static_cast<std::size_t>(special - value.begin());
    append(value.substr(0, clean));
    if (special == value.end()) return;
    if (needs_care(*special)) {
      append(cell_reference(*special));
    } else {
      const Utf8Char& form = (*to_utf8_)[static_cast<unsigned char>(*special)];
      append({form.bytes, form.size});
    }
    value.remove_prefix(clean + 1);
  }
}

void PageWriter::write_unsigned(unsigned value) {
  std::array<char, 10> digits{};
  auto first = digits.end();
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  append({first, digits.end()});
}

void PageWriter::append_across_flushes(std::string_view stored) {
  while (!stored.empty()) {
    if (used_ == capacity_) flush();
    const std::size_t take = std::min(stored.size(), capacity_ - used_);
    std::memcpy(buffer_.get() + used_, stored.data(), take);
    used_ += take;
    stored.remove_prefix(take);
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
