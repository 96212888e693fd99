// File: data_file_kind.h
//
// What a BBS data file is: the one rule that ROSTRIX, CALTRIX and
// quorix-publish all ask. It answers two questions apart: which layout of
// user records a file holds, from its first record's length mark alone, and
// whether its size is a whole number of records of a layout.
#pragma once

#include <cstddef>
#include <span>

#include "caller_layout.h"
#include "user_layout.h"

namespace layout {

// How many of a file's first bytes the rule looks at: up to the mark of the
// layout that puts it furthest in.
inline constexpr std::size_t bytes_telling_the_layout =
    user::unix_port.offset_of(user::length_mark) + 1;

// Which layout of user records a file whose first bytes are `first_bytes`
// (bytes_telling_the_layout of them, or all when it holds fewer) holds,
// told by the length mark its first record carries: the DOS, OS/2 and
// Windows layout when the mark stands at that layout's place (whether or
// not it stands at the other's too: the BBS's own reading of such a file),
// the Unix port's when it stands only there. Null when it stands at
// neither, as in an empty file: no user file of either layout.
constexpr const Layout* user_layout_marked(std::span<const unsigned char> first_bytes) {
  for (const Layout* records : user::layouts) {
    const std::size_t at = records->offset_of(user::length_mark);
    if (at < first_bytes.size() && first_bytes[at] == user::length_mark_value) return records;
  }
  return nullptr;
}

// The layout a file whose first bytes are `first_bytes` is read in: the one
// its mark names, and the DOS, OS/2 and Windows one when it names none (an
// empty file, or a file that is no user file, which ROSTRIX lists as such).
constexpr const Layout& user_layout_read_as(std::span<const unsigned char> first_bytes) {
  const Layout* marked = user_layout_marked(first_bytes);
  return marked != nullptr ? *marked : user::packed;
}

// Whether `record`, a whole record of `records` (one of the user file's
// layouts), carries its layout's length mark, as the BBS writes it into
// every user record.
constexpr bool carries_its_mark(std::span<const unsigned char> record, const Layout& records) {
  const std::size_t at = records.offset_of(user::length_mark);
  return at < record.size() && record[at] == user::length_mark_value;
}

// Why no callers log the BBS writes is taken for a user file of either
// layout: both marks lie in the name of the log's second call, which the BBS
// fills with the letters the caller typed and then zeros to its end, so each
// byte there is a NUL or a printable character, and never the mark's 23, a
// control character no caller can type into a name.
static_assert(caller::records.record_size + caller::name.offset <=
                  user::packed.offset_of(user::length_mark) &&
              user::unix_port.offset_of(user::length_mark) <
                  caller::records.record_size + caller::name.offset + caller::name.width);
static_assert(user::length_mark_value < ' ');

}  // namespace layout
