// File: publish/tests/node_fixtures.h
//
// The BBS's node files, made for the tests by the layouts the program reads
// them with (record_layouts/node_layout.h): a node's statistics in either
// layout, its caller's user record, its ACTIVExx.BBS with the time it
// holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "node_layout.h"
#include "record_builder.h"
#include "test_support.h"

namespace node_fixtures {

struct Statistics {
  unsigned version = layout::node::statistics_version;
  std::uint32_t calls = 0;
  std::uint32_t messages_written = 0;
  long long began = 0;  // seconds since 1970 (UTC)
  std::uint32_t downloaded_kilobytes = 0;
  std::uint32_t uploaded_kilobytes = 0;
  std::uint16_t calls_that_day = 0;
  std::uint16_t day = 0;  // packed date
  std::string last_caller;
};

// Little-endian bytes of `value`, `width` of them, at `offset`.
inline void put_le(std::string& bytes, const layout::Field& field, unsigned long long value) {
  for (std::size_t i = 0; i < field.width; ++i) {
    bytes[field.offset + i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
  }
}

// A statistics file of the layout `Layout` (layout::node::WideTime: 71
// bytes; NarrowTime: 67).
template <class Layout>
std::string statistics_file(const Statistics& statistics) {
  std::string bytes(Layout::records.record_size, '\0');
  put_le(bytes, Layout::version, statistics.version);
  put_le(bytes, Layout::calls, statistics.calls);
  put_le(bytes, Layout::quote_position, 0x51515151);
  put_le(bytes, Layout::messages_written, statistics.messages_written);
  put_le(bytes, Layout::began, static_cast<unsigned long long>(statistics.began));
  put_le(bytes, Layout::downloaded, statistics.downloaded_kilobytes);
  put_le(bytes, Layout::uploaded, statistics.uploaded_kilobytes);
  put_le(bytes, Layout::calls_that_day, statistics.calls_that_day);
  put_le(bytes, Layout::day, statistics.day);
  bytes.replace(Layout::last_caller.offset, statistics.last_caller.size(), statistics.last_caller);
  return bytes;
}

// A node's caller's user record, as the BBS writes LASTUSxx.BBS: one whole
// record, password included; what no page may show filled with `filler`.
template <const layout::Layout& records = layout::user::packed>
std::string last_user_file(const sample::User& user, unsigned char filler = 0xEE) {
  const auto record = sample::encode_user<records>(user, filler);
  return {reinterpret_cast<const char*>(record.data()), record.size()};
}

// Gives the file at `path` the time `seconds` since 1970 (UTC).
inline void set_file_time(const std::string& path, long long seconds) {
  std::filesystem::last_write_time(
      path,
      std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))));
}

// An ACTIVExx.BBS, empty, made at `seconds` since 1970 (UTC).
inline void write_on_line_file(const std::string& path, long long seconds) {
  testing_support::write_file(path, "");
  set_file_time(path, seconds);
}

// Seconds since 1970 (UTC) of a UTC date and time.
inline long long utc_seconds(int year, unsigned month, unsigned day, int hour, int minute) {
  const auto date = std::chrono::sys_days(std::chrono::year(year) / std::chrono::month(month) /
                                          std::chrono::day(day));
  return date.time_since_epoch().count() * 86400LL + hour * 3600LL + minute * 60LL;
}

}  // namespace node_fixtures
