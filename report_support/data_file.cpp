// Reading a data file of fixed-size records.
#include <algorithm>

#include "report_support.h"

namespace report {

std::uint16_t read_u16_le(std::span<const unsigned char> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

bool open_data_file(const char* path, DataFile& file) {
  // Reset field by field: a whole new DataFile would copy its large block.
  file.block_used = 0;
  file.block_pos = 0;
  file.at_end = false;
  file.handle = platform::no_handle;
  return platform::open_for_reading(path, file.handle, file.identity);
}

bool read_record(DataFile& file, std::span<unsigned char> record) {
  std::size_t filled = 0;
  while (filled < record.size()) {
    if (file.block_pos == file.block_used) {
      if (file.at_end) return false;
      const long long got = platform::read_some(file.handle, file.block.data(), file.block.size());
      if (got <= 0) {
        // A read error ends the listing just as the end of the file does.
        file.at_end = true;
        return false;
      }
      file.block_pos = 0;
      file.block_used = static_cast<std::size_t>(got);
    }
    const std::size_t take = std::min(record.size() - filled, file.block_used - file.block_pos);
    const auto from = file.block.begin() + static_cast<std::ptrdiff_t>(file.block_pos);
    std::copy(from, from + static_cast<std::ptrdiff_t>(take),
              record.begin() + static_cast<std::ptrdiff_t>(filled));
    file.block_pos += take;
    filled += take;
  }
  return true;
}

void close_data_file(DataFile& file) {
  if (file.handle != platform::no_handle) platform::close_handle(file.handle);
  file.handle = platform::no_handle;
}

}  // namespace report
