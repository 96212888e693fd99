// Reading a data file of fixed-size records.
#include "data_file.h"

#include <utility>

namespace report {

// Records are handed out from one reusable block that read_more fills, with block_pos_ and
// block_used_ marking the bytes not yet taken; a record that crosses two fills is pieced together
// in straddling_. position_ follows how far the file has been read, so a read elsewhere can return
// there. Once a read gives nothing, at_end_ makes later ones stop without asking the system again.
// Looking at the first bytes comes before any record is taken.
DataFile::DataFile(platform::File file, std::size_t block_size)
    : file_(std::move(file)),
      block_(std::make_unique_for_overwrite<unsigned char[]>(std::max<std::size_t>(block_size, 1))),
      block_size_(std::max<std::size_t>(block_size, 1)) {}

OpenedDataFile DataFile::open(const platform::Path& path, platform::PipeWait wait,
                              std::size_t block_size) {
  platform::Opened opened = platform::open_for_reading(path, wait);
  if (!opened.file.is_open()) return {std::nullopt, opened.error};
  return {DataFile(std::move(opened.file), block_size), 0};
}

bool DataFile::read_more(std::size_t at) {
  if (at_end_) return false;
  const std::size_t room = block_size_ - at;
  const unsigned long long left = end_ > position_ ? end_ - position_ : 0;
  const long long got =
      left == 0 ? 0
                : platform::read_some(file_, block_.get() + at,
                                      left < room ? static_cast<std::size_t>(left) : room);
  if (got <= 0) {
    at_end_ = true;
    read_failed_ = got < 0;
    if (read_failed_) read_error_ = platform::last_error();
    return false;
  }
  block_used_ = at + static_cast<std::size_t>(got);
  if (trace_ != nullptr) trace_->add(position_, block_.get() + at, static_cast<std::size_t>(got));
  position_ += static_cast<unsigned long long>(got);
  return true;
}

std::span<const unsigned char> DataFile::first_bytes(std::size_t size) {
  if (block_size_ < size) {
    // What an earlier look read is kept: it is not read again.
    auto larger = std::make_unique_for_overwrite<unsigned char[]>(size);
    std::copy_n(block_.get(), block_used_, larger.get());
    block_ = std::move(larger);
    block_size_ = size;
  }
  while (block_used_ < size && read_more(block_used_)) {
  }
  return {block_.get(), std::min(block_used_, size)};
}

bool DataFile::holds_byte_at(unsigned long long offset) {
  unsigned char byte = 0;
  platform::ErrorCode error = 0;
  return read_at({&byte, 1}, offset, error) == 1;
}

long long DataFile::read_at(std::span<unsigned char> into, unsigned long long offset,
                            platform::ErrorCode& error) {
  const long long got = platform::read_at(file_, into.data(), into.size(), offset);
  if (got < 0) error = platform::last_error();
  if (got > 0 && trace_ != nullptr) trace_->add(offset, into.data(), static_cast<std::size_t>(got));
  if (!platform::seek_to(file_, position_) && !read_failed_) {
    at_end_ = true;
    read_failed_ = true;
    read_error_ = platform::last_error();
  }
  return got;
}

std::span<const unsigned char> DataFile::next_record_through_copy(std::size_t size) {
  straddling_.resize(size);
  std::size_t filled = 0;
  // With 460-byte records and a full block of 262144 bytes, 569 records fit whole; the next takes
  // 404 bytes here and 56 after the refill.
  while (filled < size) {
    if (block_pos_ == block_used_) {
      block_pos_ = 0;
      block_used_ = 0;
      if (!read_more(0)) return {};
    }
    const std::size_t take = std::min(size - filled, block_used_ - block_pos_);
    std::copy_n(block_.get() + block_pos_, take,
                straddling_.begin() + static_cast<std::ptrdiff_t>(filled));
    block_pos_ += take;
    filled += take;
  }
  return straddling_;
}

std::optional<platform::ErrorCode> DataFile::skip_to_last_records(unsigned long long count,
                                                                  std::size_t record_size,
                                                                  RecordFilter* filter) {
  const long long size = platform::regular_file_size(file_);
  if (size < 0) {
    return file_.is_regular_file() ? platform::last_error() : platform::not_a_regular_file;
  }
  const unsigned long long records =
      std::min(static_cast<unsigned long long>(size), end_) / record_size;
  unsigned long long start = records <= count ? 0 : (records - count) * record_size;
  if (filter != nullptr) {
    // Back from the end, a block of records at a time, to the count-th
    // record shown; from the start when there are fewer.
    start = 0;
    unsigned long long found = 0;
    const std::size_t per_block = std::max<std::size_t>(block_size_ / record_size, 1);
    // Every byte is read before it is looked at: no need to clear it first.
    const auto block = std::make_unique_for_overwrite<unsigned char[]>(per_block * record_size);
    for (unsigned long long end = records; end > 0 && found < count;) {
      const unsigned long long first = end > per_block ? end - per_block : 0;
      const std::size_t bytes = static_cast<std::size_t>(end - first) * record_size;
      const long long got = platform::read_at(file_, block.get(), bytes, first * record_size);
      if (got < 0) return platform::last_error();
      if (got != static_cast<long long>(bytes)) return platform::file_cut_while_read;
      if (trace_ != nullptr) trace_->add(first * record_size, block.get(), bytes);
      for (unsigned long long at = end; at > first && found < count; --at) {
        const std::size_t offset = static_cast<std::size_t>(at - 1 - first) * record_size;
        if (filter->shows({block.get() + offset, record_size}) && ++found == count) {
          start = (at - 1) * record_size;
        }
      }
      end = first;
    }
  }
  if (!platform::seek_to(file_, start)) return platform::last_error();
  block_pos_ = 0;
  block_used_ = 0;
  at_end_ = false;
  position_ = start;
  return std::nullopt;
}

}  // namespace report
