// File: report_support.h
//
// What the two BBS report programs share: little-endian record fields, the
// data file they read, the report stream they write (every LF stored as
// CR LF), the frame of a report page, MS-DOS date and time stamps, record
// text in table cells, and the console.
//
// Failures are seen in return values; nothing here throws.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform.h"

namespace report {

// ---------------------------------------------------------------------------
// Record fields

// MS-DOS date: bits 0-4 day, 5-8 month, 9-15 years since 1980.
using PackedDate = std::uint16_t;
// MS-DOS time: bits 0-4 seconds / 2, 5-10 minutes, 11-15 hours.
using PackedTime = std::uint16_t;

// The 16-bit little-endian word at `offset`; the caller keeps `offset + 1`
// inside `bytes`.
std::uint16_t read_u16_le(std::span<const unsigned char> bytes, std::size_t offset);

// Copies the fixed-width text field at `offset` whole, NUL and what follows
// it included; the value is cut at the NUL only when it is written.
template <std::size_t Width>
void copy_text_field(std::span<const unsigned char> bytes, std::size_t offset,
                     std::array<unsigned char, Width>& field) {
  const auto source = bytes.subspan(offset, Width);
  std::copy(source.begin(), source.end(), field.begin());
}

// Bytes moved per system call when reading a data file or writing a page.
inline constexpr std::size_t io_block_size = std::size_t{256} * 1024;

// ---------------------------------------------------------------------------
// Data file: an existing file of fixed-size records, read in large blocks.

struct DataFile {
  platform::Handle handle = platform::no_handle;
  platform::FileIdentity identity{};
  std::array<unsigned char, io_block_size> block{};
  std::size_t block_used = 0;
  std::size_t block_pos = 0;
  bool at_end = false;
};

// Opens an existing file for binary reading, without locking it and without
// ever creating it. False when it is missing, not readable, or a directory.
bool open_data_file(const char* path, DataFile& file);

// Fills `record` with the next record.size() bytes. False at the end of the
// file, on a trailing part-record and on a read error; the contents of
// `record` are then meaningless, and every later call is false as well.
bool read_record(DataFile& file, std::span<unsigned char> record);

// Reads the next whole record of `Size` bytes and decodes it into `record`.
// False, with `record` left as it was, when read_record is false.
template <std::size_t Size, typename Record>
bool read_decoded_record(DataFile& file, Record& record,
                         Record (*decode)(std::span<const unsigned char, Size>)) {
  std::array<unsigned char, Size> bytes{};
  if (!read_record(file, bytes)) return false;
  record = decode(bytes);
  return true;
}

// Closes the file; its result has no use to a finished listing.
void close_data_file(DataFile& file);

// ---------------------------------------------------------------------------
// Report stream: a page written in text form. Every LF is stored as CR LF
// and no other byte is changed; store_text below is that rule, used both at
// run time and for the fixed templates, which are kept in stored form.

// Copies `text` to `out` in stored form and returns the end of what it wrote
// (at most twice the size of `text`).
constexpr char* store_text(std::string_view text, char* out) {
  for (const char byte : text) {
    if (byte == '\n') *out++ = '\r';
    *out++ = byte;
  }
  return out;
}

// A fixed text of the page, already in stored form, so that writing it is a
// single copy. Made at compile time by stored_text.
template <std::size_t Capacity>
struct StoredText {
  std::array<char, Capacity> bytes{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {bytes.data(), size}; }
};

// The stored form of the concatenated `parts` (string literals).
template <std::size_t... Sizes>
consteval auto stored_text(const char (&... parts)[Sizes]) {
  StoredText<(0 + ... + (2 * Sizes))> text;
  char* out = text.bytes.data();
  ((out = store_text(std::string_view(parts, Sizes - 1), out)), ...);
  text.size = static_cast<std::size_t>(out - text.bytes.data());
  return text;
}

struct ReportStream {
  platform::Handle handle = platform::no_handle;
  bool failed = false;  // some output could not be written; the rest is dropped
  std::size_t used = 0;
  std::array<char, io_block_size> buffer{};
};

enum class ReportCreation {
  created,
  names_data_file,  // the path leads to the data file itself: nothing touched
  failed,
};

// Creates the page at `path`, or cuts an existing regular file to length 0,
// but only after making sure it is not `data_file` under another name
// (the same path, a relative one, a symbolic or a hard link). Devices and
// pipes are written as they are. Other programs may read and write the file
// meanwhile.
ReportCreation create_report_stream(const char* path, const DataFile& data_file,
                                    ReportStream& stream);

// create_report_stream for a program's run: when the page cannot be made,
// says why on the console in message style ("Can't create output file", or
// that the path names `data_file_name`) and returns false.
bool create_report_page(const char* path, const DataFile& data_file,
                        std::string_view data_file_name, ReportStream& stream);

// Appends `text`, turning each LF into CR LF.
void write_text(ReportStream& stream, std::string_view text);

// Room for `size` more bytes (at most io_block_size) at the end of the
// buffer, flushing first when needed; commit_output then says how far the
// caller filled it.
char* reserve_output(ReportStream& stream, std::size_t size);
inline void commit_output(ReportStream& stream, const char* end) {
  stream.used = static_cast<std::size_t>(end - stream.buffer.data());
}

// Appends bytes already in stored form.
void write_stored_bytes(ReportStream& stream, std::string_view bytes);

template <std::size_t Capacity>
inline void write_stored(ReportStream& stream, const StoredText<Capacity>& text) {
  // Nearly every template fits in the room left; only the rest needs a call.
  if (text.size <= stream.buffer.size() - stream.used) {
    std::memcpy(stream.buffer.data() + stream.used, text.bytes.data(), text.size);
    stream.used += text.size;
  } else {
    write_stored_bytes(stream, text.view());
  }
}

// Appends `value` in decimal, without padding.
void write_unsigned(ReportStream& stream, unsigned value);

// Hands the buffered bytes to the system. False once any write has failed.
bool flush_report_stream(ReportStream& stream);

// Flushes and closes. True only when the whole page reached the file: no
// write failed during the run and the close succeeded.
bool close_report_stream(ReportStream& stream);

// ---------------------------------------------------------------------------
// Stamps. No field is checked: every value is written as stored, always as
// two digits (a month of 13 is "13", a zero date is "00/00/80").

// MM/DD/YY, the year being (1980 + year field) modulo 100.
std::string format_packed_date(PackedDate date);

// HH:MM:SS on the 24-hour clock; seconds are always even (up to 62).
std::string format_packed_time(PackedTime time);

// The same texts appended to a report stream.
void write_packed_date(ReportStream& stream, PackedDate date);
void write_packed_time(ReportStream& stream, PackedTime time);

// A clock reading as MM/DD/YY (year modulo 100) and as HH:MM:SS.
std::string format_clock_date(const platform::LocalTime& now);
std::string format_clock_time(const platform::LocalTime& now);

// ---------------------------------------------------------------------------
// Page frame

// The maker of the reports, shown on the console and in the listing's page.
inline constexpr std::string_view notice_line =
    "Part of the QUORIX 1.0 report tools for Maximus BBS\n";
inline constexpr std::string_view page_notice = "Made with QUORIX 1.0";

// Writes the page from its first byte down to the opening of the centred
// division that holds the table, with a heading stamped `now`.
void write_page_open(ReportStream& stream, std::string_view section_title,
                     const platform::LocalTime& now);

// The same, stamped with one reading of the local clock, so the date and
// the time always belong to the same instant.
void write_page_open(ReportStream& stream, std::string_view section_title);

enum class PageNotice { without, with };

// Writes the end of the table and of the page; with the notice, a small
// paragraph naming the maker stands between the table and the division's end.
void write_page_close(ReportStream& stream, PageNotice notice);

// ---------------------------------------------------------------------------
// A listing: the page frame around a table with one row per record.

template <typename Record>
struct Listing {
  std::string_view section_title;
  PageNotice notice = PageNotice::without;
  void (*write_table_start)(ReportStream& page) = nullptr;  // table start and header row
  bool (*read_record)(DataFile& data_file, Record& record) = nullptr;
  void (*write_row)(ReportStream& page, const Record& record) = nullptr;
};

// Writes the whole page: the opening, the table start, one row for each
// whole record left in `data_file` (closed after the last one), the closing.
template <typename Record>
void write_listing(DataFile& data_file, ReportStream& page, const Listing<Record>& listing) {
  write_page_open(page, listing.section_title);
  listing.write_table_start(page);
  Record record;
  while (listing.read_record(data_file, record)) listing.write_row(page, record);
  close_data_file(data_file);
  write_page_close(page, listing.notice);
}

// ---------------------------------------------------------------------------
// Table cells

// Writes one header cell per label: `before`, the label, then `after`.
void write_header_cells(ReportStream& stream, std::span<const std::string_view> labels,
                        std::string_view before, std::string_view after);

// Writes the value of a record text field as cell content: the bytes up to
// the first NUL, or all of `field` when it holds none (nothing past it is
// read). '&', '<' and '>' become character references so record text never
// changes the page's markup; every other byte, high-bit ones included,
// passes unchanged (LF still turns into CR LF).
void write_text_cell_value(ReportStream& stream, std::span<const unsigned char> field);

// ---------------------------------------------------------------------------
// Console: standard output, in text form like the report stream.

// Writes `text` unchanged. True when standard output took all of it.
bool write_plain(std::string_view text);

// Writes `text` and then one more LF, so an empty line follows it. The result
// is that of `text` alone.
bool write_message(std::string_view text);

}  // namespace report
