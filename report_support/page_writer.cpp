// The page writer: one buffer, one way in (append), one way out (flush).
#include "page_writer.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "decimal_digits.h"

namespace report {
namespace {

// Finding where a run of plain cell text ends, sixteen bytes at a time. The
// one place the compiler's vector extension (GCC and Clang) is used: each
// comparison is one instruction for all sixteen bytes on hosts with vector
// registers, and plain code elsewhere.
// Sixteen bytes of cell text, to be scanned together.
using CellBlock = unsigned char __attribute__((vector_size(16)));

CellBlock load_cell_block(const unsigned char* bytes) {
  CellBlock block;
  std::memcpy(&block, bytes, sizeof block);
  return block;
}

// The position (0 to 15) of the first byte of `block` that ends a run of
// plain cell text: a NUL, '&', '<', '>' or LF, and a byte from 0x80 up when
// `high_bytes_stop`. 16 when there is none.
unsigned first_cell_stop(CellBlock block, bool high_bytes_stop) {
  // Each comparison gives all ones in the lanes where it holds.
  using Lanes = signed char __attribute__((vector_size(16)));
  const Lanes high = high_bytes_stop ? Lanes(block >= 0x80) : Lanes{};
  const Lanes found =
      (block == 0) | (block == '&') | (block == '<') | (block == '>') | (block == '\n') | high;
  std::uint64_t halves[2];
  std::memcpy(halves, &found, sizeof halves);
  for (unsigned half = 0; half < 2; ++half) {
    if (halves[half] == 0) continue;
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(halves[half])
                                                                : std::countl_zero(halves[half]);
    return 8 * half + static_cast<unsigned>(bits) / 8;
  }
  return 16;
}

// The stored form of a byte that cell text may not carry as it is.
std::string_view cell_reference(unsigned char byte) {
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

unsigned decimal_digit_count(unsigned value) {
  unsigned count = 1;
  for (; value >= 100; value /= 100) count += 2;
  return count + (value >= 10 ? 1 : 0);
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
  write_bounded(BoundedWriter::longest_cell_value(field.size()),
                [&](BoundedWriter& out) { out.write_text_cell_value(field); });
}

void BoundedWriter::write_text_cell_value(std::span<const unsigned char> field) {
  const bool convert = to_utf8_ != nullptr;
  const unsigned char* in = field.data();
  std::size_t left = field.size();
  std::array<unsigned char, 16> tail{};
  while (left > 0) {
    if (left < 16) {
      // The bytes past the field read as NUL, which ends the value.
      std::array<unsigned char, 16> last{};
      std::memcpy(last.data(), in, left);
      tail = last;
      in = tail.data();
    }
    const CellBlock block = load_cell_block(in);
    const unsigned clean = first_cell_stop(block, convert);
    std::memcpy(at_, &block, sizeof block);
    at_ += clean;
    if (clean == 16) {
      in += 16;
      left -= 16;
      continue;
    }
    const unsigned char stop = in[clean];
    if (stop == 0 || clean >= left) return;
    if ((stop & 0x80) != 0 && to_utf8_ != nullptr) {  // a high byte stops only to be converted
      const Utf8Char& form = (*to_utf8_)[stop];
      std::memcpy(at_, form.bytes, sizeof form.bytes);
      at_ += form.size;
    } else {
      put(cell_reference(stop));
    }
    in += clean + 1;
    left -= clean + 1;
  }
}

void PageWriter::write_unsigned(unsigned value) {
  write_bounded(BoundedWriter::longest_unsigned,
                [&](BoundedWriter& out) { out.write_unsigned(value); });
}

void BoundedWriter::write_unsigned(unsigned value) {
  const unsigned count = decimal_digit_count(value);
  char* digit = at_ + count;
  for (; value >= 100; value /= 100) {
    digit -= 2;
    std::memcpy(digit, two_digits(value % 100), 2);
  }
  if (value >= 10) {
    std::memcpy(digit - 2, two_digits(value), 2);
  } else {
    digit[-1] = static_cast<char>('0' + value);
  }
  at_ += count;
}

char* PageWriter::reserve(std::size_t size) {
  in_scratch_ = false;
  if (size > capacity_ - used_) flush();
  if (size <= capacity_ - used_) return buffer_.get() + used_;
  if (scratch_size_ < size) {
    scratch_ = std::make_unique_for_overwrite<char[]>(size);
    scratch_size_ = size;
  }
  in_scratch_ = true;
  return scratch_.get();
}

void PageWriter::commit(const char* end) {
  if (in_scratch_) {
    append_across_flushes({scratch_.get(), static_cast<std::size_t>(end - scratch_.get())});
  } else {
    used_ = static_cast<std::size_t>(end - buffer_.get());
  }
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
