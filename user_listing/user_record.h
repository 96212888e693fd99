// File: user_record.h
//
// What the listing shows of one record of the user file, decoded field by
// field by the layout in user_layout.h.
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
  static constexpr std::size_t stored_size = layout::user::record_size;

  report::RecordText<layout::user::name.width> name;
  report::RecordText<layout::user::location.width> location;
  report::RecordText<layout::user::alias.width> alias;
  std::uint16_t call_count = 0;
  report::PackedDate last_call_date = 0;
  report::PackedDate first_call_date = 0;
  std::uint16_t security_level = 0;

  // Fills `user` from a record's bytes. Inline, so that reading a file
  // decodes each record in the reading loop, in place.
  static void decode(std::span<const unsigned char, stored_size> bytes, UserRecord& user) {
    namespace field = layout::user;
    layout::read_text<field::name>(bytes, user.name.stored());
    layout::read_text<field::location>(bytes, user.location.stored());
    layout::read_text<field::alias>(bytes, user.alias.stored());
    layout::read_word<field::call_count>(bytes, user.call_count);
    layout::read_word<field::last_call_date>(bytes, user.last_call_date);
    layout::read_word<field::first_call_date>(bytes, user.first_call_date);
    layout::read_word<field::security_level>(bytes, user.security_level);
  }
};

}  // namespace user_listing
