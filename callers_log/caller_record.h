// File: caller_record.h
//
// What the listing shows of one record of the callers log, decoded field by
// field by the layout in caller_layout.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "caller_layout.h"
#include "packed_stamp.h"
#include "record_text.h"

namespace callers_log {

struct CallerRecord {
  report::RecordText<layout::caller::name.width> name;
  report::RecordText<layout::caller::location.width> location;
  report::PackedDate call_date = 0;
  report::PackedTime call_time = 0;
  std::uint16_t call_count = 0;

  // Fills `call` from the bytes of a record laid out as `records`, the
  // callers log's one layout. Inline, so that reading a file decodes each
  // record in the reading loop, in place.
  template <const layout::Layout& records = layout::caller::records>
  static void decode(std::span<const unsigned char, records.record_size> bytes,
                     CallerRecord& call) {
    namespace field = layout::caller;
    layout::read_text<field::name, records>(bytes, call.name.stored());
    layout::read_text<field::location, records>(bytes, call.location.stored());
    layout::read_word<field::call_date, records>(bytes, call.call_date);
    layout::read_word<field::call_time, records>(bytes, call.call_time);
    layout::read_word<field::call_count, records>(bytes, call.call_count);
  }
};

}  // namespace callers_log
