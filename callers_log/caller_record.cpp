// Decoding the callers log, field by field from little-endian bytes.
#include "caller_record.h"

// Turns a record read from the file into a CallerRecord by copying five fields from fixed byte
// offsets; the other bytes are dropped.
CallerRecord decode_caller_record(std::span<const unsigned char, caller_record_size> bytes) {
  CallerRecord call;
  report::copy_text_field(bytes, 0, call.name);
  report::copy_text_field(bytes, 36, call.location);
  call.call_date = report::read_u16_le(bytes, 72);
  call.call_time = report::read_u16_le(bytes, 74);
  call.call_count = report::read_u16_le(bytes, 104);
  return call;
}

bool read_caller_record(report::DataFile& file, CallerRecord& call) {
  std::array<unsigned char, caller_record_size> bytes{};
  // A failed read returns before the assignment, so call keeps its earlier value.
  if (!file.read_record(bytes)) return false;
  call = decode_caller_record(bytes);
  return true;
}
