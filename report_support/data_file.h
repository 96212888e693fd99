// File: data_file.h
//
// A BBS data file: an existing file of fixed-size records, read in large
// blocks, and the little-endian fields inside its records.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform.h"
#include "read_trace.h"
#include "record_filter.h"

namespace report {

struct OpenedDataFile;

// An open data file, read front to back, one whole record at a time.
class DataFile {
 public:
  static constexpr std::size_t default_block_size = std::size_t{256} * 1024;

  // Reads `file`, an existing file opened for reading, `block_size` bytes
  // at a time (at least 1).
  explicit DataFile(platform::File file, std::size_t block_size = default_block_size);

  // Opens an existing file for binary reading, as platform::open_for_reading
  // does (`wait` says whether a pipe is waited for), to be read `block_size`
  // bytes at a time. Nothing, with the system's why, when it is missing, not
  // readable, or a directory.
  static OpenedDataFile open(const platform::Path& path,
                             platform::PipeWait wait = platform::PipeWait::for_writer,
                             std::size_t block_size = default_block_size);

  // Before the first record is taken: the file's first `size` bytes, or all
  // of them when it holds fewer (fewer still when a read fails, which
  // read_failed then says). The records are read afterwards from the start,
  // as if nothing had been looked at, so a pipe can be looked at too.
  std::span<const unsigned char> first_bytes(std::size_t size);

  // The next record of `size` bytes, read where it lies when the block
  // holds it whole (else through a copy); valid until the next read. Empty
  // at the end of the file, on a trailing part-record and on a read error,
  // and for every later call as well.
  std::span<const unsigned char> next_record(std::size_t size) {
    if (block_used_ - block_pos_ >= size && size > 0) {
      const std::span<const unsigned char> record(block_.get() + block_pos_, size);
      block_pos_ += size;
      return record;
    }
    return next_record_through_copy(size);
  }

  // Whether the reading was ended by a read error rather than by the end of
  // the file (a trailing part-record is not an error), and the system's why.
  bool read_failed() const { return read_failed_; }
  platform::ErrorCode read_error() const { return read_error_; }

  // How far into the file the reading has come: where it began and the
  // bytes read since. At the end, the length the file had for this run.
  unsigned long long position() const { return position_; }

  // The file as it is now, to tell whether it changed during the run.
  platform::FileState state() const { return platform::state_of(file_); }

  // Before the first read, or once the records were read to the end: skips
  // to the last `count` whole records of
  // `record_size` bytes, without reading what comes before them (a trailing
  // part-record is not counted). What first_bytes looked at is let go.
  // With a filter, to the last `count` records it shows, the file
  // read back from its end as far as needed.
  // Nothing when done; else why not, with nothing skipped: the system's
  // error, platform::not_a_regular_file, or platform::file_cut_while_read
  // when reading back came to the end before the size said.
  [[nodiscard]] std::optional<platform::ErrorCode> skip_to_last_records(
      unsigned long long count, std::size_t record_size, RecordFilter* filter = nullptr);

  // Reads nothing at or past byte `end` (the size the file had when it was
  // looked at), so a file that grows meanwhile ends where it ended then.
  void read_no_further_than(unsigned long long end) { end_ = end; }

  // Whether a regular file holds a byte at `offset`, which the reading does
  // not take; false on a read error. The reading goes on where it was (a
  // read at an offset moves a Windows handle's position).
  bool holds_byte_at(unsigned long long offset);

  // Reads bytes of a regular file at `offset` into `into`, which the reading
  // does not take: how many (0 at its end), or -1 on a read error, with the
  // system's why in `error`. The reading goes on where it was.
  long long read_at(std::span<unsigned char> into, unsigned long long offset,
                    platform::ErrorCode& error);

  // Where in the file the next record taken begins.
  unsigned long long next_record_at() const { return position_ - (block_used_ - block_pos_); }

  // The bytes left to read up to the end given to read_no_further_than; 0
  // when none was given: room to make for what is still to come.
  unsigned long long bytes_left() const {
    return end_ == ~0ull || end_ < next_record_at() ? 0 : end_ - next_record_at();
  }

  // Names the file, whatever path led to it.
  const platform::FileIdentity& identity() const { return file_.identity(); }

  // Notes every byte read from here on into `trace` (null: none), so that
  // a later reading can take the same bytes again and compare.
  void trace_into(ReadTrace* trace) { trace_ = trace; }

  // The open file, to read again by offset.
  const platform::File& file() const { return file_; }

  // Closes the file; reading a finished listing has no use for its result.
  void close() { (void)file_.close(); }

 private:
  std::span<const unsigned char> next_record_through_copy(std::size_t size);
  // Reads what comes next into the block from `at` on; false at the end of
  // the file or on a read error.
  bool read_more(std::size_t at);

  platform::File file_;
  std::unique_ptr<unsigned char[]> block_;
  std::size_t block_size_;
  std::size_t block_used_ = 0;
  std::size_t block_pos_ = 0;
  bool at_end_ = false;
  bool read_failed_ = false;
  platform::ErrorCode read_error_ = 0;
  unsigned long long position_ = 0;
  unsigned long long end_ = ~0ull;         // read_no_further_than's limit
  std::vector<unsigned char> straddling_;  // a record the block ends inside
  ReadTrace* trace_ = nullptr;
};

// What DataFile::open gives: the file, or why not.
struct OpenedDataFile {
  std::optional<DataFile> file;  // nothing when the open failed
  platform::ErrorCode error = 0;
};

// Reads the next whole record laid out as `records` (a record layout: its
// record_size bytes) and decodes it into `record` with Record::decode for
// that layout. False at the end of the file, on a trailing part-record or on
// a read error; `record` is then left as it was.
template <const auto& records, typename Record>
bool read_record(DataFile& file, Record& record) {
  const auto bytes = file.next_record(records.record_size);
  if (bytes.empty()) return false;
  Record::template decode<records>(bytes.template first<records.record_size>(), record);
  return true;
}

// The same, for the next whole record that `filter` shows.
template <const auto& records, typename Record>
bool read_record(DataFile& file, Record& record, RecordFilter& filter) {
  for (;;) {
    const auto bytes = file.next_record(records.record_size);
    if (bytes.empty()) return false;
    if (filter.shows(bytes)) {
      Record::template decode<records>(bytes.template first<records.record_size>(), record);
      return true;
    }
  }
}

}  // namespace report
