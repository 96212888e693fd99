// MS-DOS packed dates and times as text.
#include "report_support.h"

namespace report {
namespace {

constexpr std::size_t stamp_size = 8;

// "aa?bb?cc" at `out`, each number as two digits; every caller's numbers
// are below 100 by construction.
void put_two_digit_triple(char* out, unsigned first, unsigned second, unsigned third,
                          char separator) {
  const unsigned values[] = {first, second, third};
  for (const unsigned value : values) {
    *out++ = static_cast<char>('0' + value / 10);
    *out++ = static_cast<char>('0' + value % 10);
    *out++ = separator;
  }
}

void put_packed_date(char* out, PackedDate date) {
  const unsigned day = date & 31u;
  const unsigned month = (date >> 5) & 15u;
  const unsigned year_field = (date >> 9) & 127u;
  put_two_digit_triple(out, month, day, (1980 + year_field) % 100, '/');
}

void put_packed_time(char* out, PackedTime time) {
  const unsigned hours = (time >> 11) & 31u;
  const unsigned minutes = (time >> 5) & 63u;
  const unsigned seconds = (time & 31u) * 2;
  put_two_digit_triple(out, hours, minutes, seconds, ':');
}

// The triple writes a separator after its last number too; it is room
// enough, and never part of the text.
using StampBuffer = std::array<char, stamp_size + 1>;

}  // namespace

std::string format_packed_date(PackedDate date) {
  StampBuffer text{};
  put_packed_date(text.data(), date);
  return {text.data(), stamp_size};
}

std::string format_packed_time(PackedTime time) {
  StampBuffer text{};
  put_packed_time(text.data(), time);
  return {text.data(), stamp_size};
}

void write_packed_date(ReportStream& stream, PackedDate date) {
  char* out = reserve_output(stream, stamp_size + 1);
  put_packed_date(out, date);
  commit_output(stream, out + stamp_size);
}

void write_packed_time(ReportStream& stream, PackedTime time) {
  char* out = reserve_output(stream, stamp_size + 1);
  put_packed_time(out, time);
  commit_output(stream, out + stamp_size);
}

std::string format_clock_date(const platform::LocalTime& now) {
  StampBuffer text{};
  put_two_digit_triple(text.data(), static_cast<unsigned>(now.month),
                       static_cast<unsigned>(now.day), static_cast<unsigned>(now.year % 100), '/');
  return {text.data(), stamp_size};
}

std::string format_clock_time(const platform::LocalTime& now) {
  StampBuffer text{};
  put_two_digit_triple(text.data(), static_cast<unsigned>(now.hour),
                       static_cast<unsigned>(now.minute), static_cast<unsigned>(now.second), ':');
  return {text.data(), stamp_size};
}

}  // namespace report
