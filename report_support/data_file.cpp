// Reading a data file of fixed-size records.
#include "data_file.h"

#include <utility>

namespace report {

std::optional<DataFile> DataFile::open(const char* path, std::size_t block_size) {
  platform::Handle handle = platform::no_handle;
  platform::FileIdentity identity;
  if (!platform::open_for_reading(path, handle, identity)) return std::nullopt;
  return DataFile(handle, identity, std::max<std::size_t>(block_size, 1));
}

DataFile::DataFile(platform::Handle handle, const platform::FileIdentity& identity,
                   std::size_t block_size)
    : handle_(handle),
      identity_(identity),
      block_(std::make_unique_for_overwrite<unsigned char[]>(block_size)),
      block_size_(block_size) {}

DataFile::DataFile(DataFile&& other) noexcept
    : handle_(std::exchange(other.handle_, platform::no_handle)),
      identity_(other.identity_),
      block_(std::move(other.block_)),
      block_size_(other.block_size_),
      block_used_(other.block_used_),
      block_pos_(other.block_pos_),
      at_end_(other.at_end_),
      read_failed_(other.read_failed_),
      read_error_(other.read_error_) {}

DataFile::~DataFile() { close(); }

bool DataFile::read_record(std::span<unsigned char> record) {
  std::size_t filled = 0;
  while (filled < record.size()) {
    if (block_pos_ == block_used_) {
      if (at_end_) return false;
      const long long got = platform::read_some(handle_, block_.get(), block_size_);
      if (got <= 0) {
        at_end_ = true;
        read_failed_ = got < 0;
        if (read_failed_) read_error_ = platform::last_error();
        return false;
      }
      block_pos_ = 0;
      block_used_ = static_cast<std::size_t>(got);
    }
    const std::size_t take = std::min(record.size() - filled, block_used_ - block_pos_);
    std::copy_n(block_.get() + block_pos_, take,
                record.begin() + static_cast<std::ptrdiff_t>(filled));
    block_pos_ += take;
    filled += take;
  }
  return true;
}

bool DataFile::skip_to_last_records(unsigned long long count, std::size_t record_size) {
  const long long size = platform::regular_file_size(handle_);
  if (size < 0) return false;
  const unsigned long long records = static_cast<unsigned long long>(size) / record_size;
  if (records <= count) return true;
  return platform::seek_to(handle_, (records - count) * record_size);
}

void DataFile::close() {
  if (handle_ != platform::no_handle) (void)platform::close_handle(handle_);
  handle_ = platform::no_handle;
}

std::uint16_t read_u16_le(std::span<const unsigned char> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace report
