// File: page_writer.h
//
// The writer of a report page, and of the console: bytes go out in binary
// from a buffer of its own, with every LF written as CR LF and no other byte
// changed, so a page is the same on every system.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cell_scan.h"
#include "platform.h"
#include "record_text.h"
#include "utf8_char.h"

namespace report {

// How every line of a page and of the console ends.
inline constexpr std::string_view page_line_end = "\r\n";

// What a cell shows for the record bytes that would otherwise be markup.
inline constexpr std::string_view ampersand_reference = "&amp;";
inline constexpr std::string_view less_than_reference = "&lt;";
inline constexpr std::string_view greater_than_reference = "&gt;";
// And, in an attribute's value, the quote that would end it.
inline constexpr std::string_view quote_reference = "&quot;";

// `text` (UTF-8, the operator's: a board's name, an address) as page text
// that may stand in an element or a quoted attribute: each markup character
// as its reference, as a cell shows them.
std::string escaped_text(std::string_view text);

// The most bytes one byte of cell text becomes on the page: a reference, a
// line end, or the UTF-8 form of a code page's character.
inline constexpr std::size_t longest_cell_byte =
    std::max({ampersand_reference.size(), less_than_reference.size(), greater_than_reference.size(),
              page_line_end.size(), sizeof(Utf8Char::bytes)});

// Whether each piece written into reserved room is checked to have kept
// within it: in the builds developers and the tests run (QUORIX_CHECK_ROWS),
// not in the one an operator installs.
#ifdef QUORIX_CHECK_ROWS
inline constexpr bool checks_room = true;
#else
inline constexpr bool checks_room = false;
#endif

// A fixed text of the page, turned into its page form (LF as CR LF) at
// compile time, so that writing it is a single copy of a known size. Made by
// fixed_text below:
//   constexpr auto row_start = report::fixed_text("<tr>\n");
template <std::size_t Capacity>
class FixedText {
 public:
  // The page form of `parts` (string literals) joined in order.
  template <std::size_t... Sizes>
  static consteval FixedText join(const char (&... parts)[Sizes]) {
    FixedText text;
    (text.store(std::string_view(parts, Sizes - 1)), ...);
    return text;
  }

  // `first`'s bytes followed by `second`'s; made by joined_text below.
  template <std::size_t First, std::size_t Second>
  static consteval FixedText concatenation(const FixedText<First>& first,
                                           const FixedText<Second>& second) {
    FixedText text;
    text.append(first.page_bytes());
    text.append(second.page_bytes());
    return text;
  }

  // Bytes in page form.
  constexpr std::size_t size() const { return size_; }

 private:
  template <std::size_t>
  friend class FixedText;
  friend class PageWriter;
  friend class BoundedWriter;

  consteval FixedText() = default;
  consteval void store(std::string_view text) {
    for (const char byte : text) {
      if (byte == '\n') {
        for (const char end : page_line_end) bytes_[size_++] = end;
      } else {
        bytes_[size_++] = byte;
      }
    }
  }
  consteval void append(std::string_view page_bytes) {
    for (const char byte : page_bytes) bytes_[size_++] = byte;
  }
  constexpr std::string_view page_bytes() const { return {bytes_.data(), size_}; }

  std::array<char, Capacity> bytes_{};
  std::size_t size_ = 0;
};

// The FixedText of `parts` (string literals) joined in order; each byte
// takes at most two in page form. (A factory rather than a constructor:
// compilers see through an object made this way and copy its bytes inline.)
template <std::size_t... Sizes>
consteval auto fixed_text(const char (&... parts)[Sizes]) {
  return FixedText<(0 + ... + (2 * Sizes))>::join(parts...);
}

// The fixed texts `first` and `second` as one, written in a single copy.
// Its capacity is what fixed_text would give the same text: held to its
// bytes alone, GCC copies some joined texts with more instructions (ROSTRIX
// took 8 more a record).
template <const auto& first, const auto& second>
inline constexpr auto joined_text =
    FixedText<2 * (first.size() + second.size())>::concatenation(first, second);

// Writes one piece of a page whose greatest length is known in advance (a
// row) straight into the page writer's buffer, with no check per part: the
// room was made once for the whole piece (report::write_row checks each of
// its pieces where checks_room). Given out by PageWriter::write_bounded
// only; each write is as the page writer's own.
class BoundedWriter {
 public:
  // The most bytes the value of a text field `width` bytes wide takes in a
  // cell.
  static constexpr std::size_t longest_cell_value(std::size_t width) {
    return longest_cell_byte * width;
  }

  template <std::size_t Capacity>
  void write(const FixedText<Capacity>& text) {
    put(text.page_bytes());
  }
  template <std::size_t Width>
  void write_text_cell_value(const RecordText<Width>& text) {
    write_cell_text(text.nul_padded());
  }
  // Lets `format` write `value` where the piece has reached: format(to,
  // value) writes at `to` and returns the end of what it wrote, as
  // std::to_chars does (report::put_packed_date, say).
  template <class Format, class Value>
  void write_put(Format format, Value value) {
    at_ = format(at_, value);
  }

  // Where the next byte goes.
  const char* end() const { return at_; }

  // Ends the program, saying so, when `written` bytes outgrew `room`: what
  // follows the room in memory is already overwritten.
  static void check_within(std::size_t written, std::size_t room) {
    if (written > room) outgrew_room(written, room);
  }

  // Room a bounded writer may use past the end of what it writes: cell text
  // is copied sixteen bytes at a time.
  static constexpr std::size_t slack = cell_scan::block_size;

 private:
  friend class PageWriter;
  BoundedWriter(char* at, const Utf8Table* to_utf8) : at_(at), to_utf8_(to_utf8) {}

  void put(std::string_view bytes) {
    std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
  }

  // Writes cell text up to its first NUL, sixteen bytes at a time: from
  // every byte before that NUL, sixteen must be readable. (Inline, so that
  // each row scans its cells in its own loop.)
  void write_cell_text(const unsigned char* text) {
    const bool convert = to_utf8_ != nullptr;
    char* at = at_;  // kept in a register through the loop
    for (;;) {
      const cell_scan::Block block = cell_scan::load(text);
      const unsigned plain = cell_scan::first_stop(block, convert);
      cell_scan::store(at, block);
      at += plain;
      text += plain;
      if (plain == cell_scan::block_size) continue;
      const unsigned char stop = *text++;
      if (stop == 0) break;
      at = put_stop(at, stop);
    }
    at_ = at;
  }
  // Writes the page form of a byte that cell text may not carry as it is
  // at `at`; returns its end.
  char* put_stop(char* at, unsigned char byte) const;
  [[noreturn]] static void outgrew_room(std::size_t written, std::size_t room);

  char* at_;
  const Utf8Table* to_utf8_;
};

// A buffered writer over one open file, pipe, device or console, for one
// thread. A failed write is remembered; what follows it is dropped, and
// close() reports it.
class PageWriter {
 public:
  static constexpr std::size_t default_buffer_size = std::size_t{256} * 1024;

  // Writes to `file` through a buffer of `buffer_size` bytes (at least 1;
  // 0 is taken as 1). Any buffer size gives the same bytes.
  explicit PageWriter(platform::File file, std::size_t buffer_size = default_buffer_size);
  PageWriter(PageWriter&&) noexcept = default;
  PageWriter& operator=(PageWriter&&) = delete;
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;
  // Closes the writer if close() was not called; the result is lost.
  ~PageWriter() { (void)close(); }

  // Writes a fixed text of the page, of any length, each LF as CR LF.
  void write(std::string_view text);
  template <std::size_t Capacity>
  void write(const FixedText<Capacity>& text) {
    append(text.page_bytes());
  }

  // Writes text that holds no LF (a stamp, say) as it is.
  void write_unchanged(std::string_view text) { append(text); }

  // From now on, writes each high-bit byte of record text as the UTF-8 form
  // `table` gives it (kept by the caller for the writer's life). Only record
  // text can hold such bytes: the page's own texts are ASCII.
  void convert_record_text(const Utf8Table& table) { to_utf8_ = &table; }
  bool writes_utf8() const { return to_utf8_ != nullptr; }
  // The table record text is converted by; null: written as stored.
  const Utf8Table* utf8_table() const { return to_utf8_; }

  // The moment the page's heading carries, when it is not the clock's at
  // the heading (a run of pages that all carry one moment).
  void stamp_with(const platform::LocalTime& moment) { stamp_ = moment; }
  const std::optional<platform::LocalTime>& stamp() const { return stamp_; }

  // Lets `write` write a piece of at most `longest` bytes through a
  // BoundedWriter, straight into the buffer when it has room. Rows are
  // written this way by report::write_row, which works out `longest`.
  template <class Write>
  void write_bounded(std::size_t longest, Write&& write) {
    BoundedWriter out(reserve(longest + BoundedWriter::slack), to_utf8_);
    write(out);
    commit(out.at_);
  }

  // Whether some output could not be written so far. Output still held in
  // the buffer is tried only at the next flush or at close().
  bool failed() const { return failed_; }
  // The system's why for the first failed write.
  platform::ErrorCode write_error() const { return write_error_; }

  // Writes what is held and closes the file (lets go of a borrowed one).
  // True only when every byte reached the file and the close succeeded.
  // Later calls return false and write nothing.
  bool close();

  // Writes what is held, the file staying open for what is done with it
  // once the page is whole (made to last, renamed). True when every byte so
  // far reached the file.
  bool flush_all() {
    flush();
    return !failed_;
  }
  const platform::File& file() const { return file_; }

 private:
  // Appends bytes already in page form: the one way bytes enter the buffer.
  void append(std::string_view page_bytes) {
    if (page_bytes.size() <= capacity_ - used_) {
      std::memcpy(buffer_.get() + used_, page_bytes.data(), page_bytes.size());
      used_ += page_bytes.size();
    } else {
      append_across_flushes(page_bytes);
    }
  }
  void append_across_flushes(std::string_view page_bytes);
  void flush();
  // Room for `size` bytes: in the buffer, or in a scratch block when the
  // buffer is smaller; commit takes what was written there, up to `end`.
  char* reserve(std::size_t size) {
    if (size <= capacity_ - used_) return buffer_.get() + used_;
    return reserve_elsewhere(size);
  }
  void commit(const char* end) {
    if (in_scratch_) {
      commit_from_scratch(end);
    } else {
      used_ = static_cast<std::size_t>(end - buffer_.get());
    }
  }
  char* reserve_elsewhere(std::size_t size);
  void commit_from_scratch(const char* end);

  platform::File file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  bool failed_ = false;
  platform::ErrorCode write_error_ = 0;
  const Utf8Table* to_utf8_ = nullptr;
  std::optional<platform::LocalTime> stamp_;
  std::unique_ptr<char[]> scratch_;
  std::size_t scratch_size_ = 0;
  bool in_scratch_ = false;
};

}  // namespace report
