// File: user_record.h
//
// What the listing shows of one record of the user file, decoded field by
// field by either layout in user_layout.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "packed_stamp.h"
#include "record_text.h"
#include "user_layout.h"

namespace user_listing {

// Holds no password: the listing never copies it out of a record.
struct UserRecord {
  report::RecordText<layout::user::name.width> name;
  report::RecordText<layout::user::location.width> location;
  report::RecordText<layout::user::alias.width> alias;
  std::uint16_t call_count = 0;
  report::PackedDate last_call_date = 0;
  report::PackedDate first_call_date = 0;
  std::uint16_t security_level = 0;

  // Fills `user` from the bytes of a record laid out as `records`, one of
  // the user file's layouts. Inline, so that reading a file decodes each
  // record in the reading loop, in place.
  template <const layout::Layout& records>
  static void decode(std::span<const unsigned char, records.record_size> bytes, UserRecord& user) {
    namespace field = layout::user;
    layout::read_text<field::name, records>(bytes, user.name.stored());
    layout::read_text<field::location, records>(bytes, user.location.stored());
    layout::read_text<field::alias, records>(bytes, user.alias.stored());
    layout::read_word<field::call_count, records>(bytes, user.call_count);
    layout::read_word<field::last_call_date, records>(bytes, user.last_call_date);
    layout::read_word<field::first_call_date, records>(bytes, user.first_call_date);
    layout::read_word<field::security_level, records>(bytes, user.security_level);
  }
};

}  // namespace user_listing
