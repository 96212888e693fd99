// File: data_file_kind.h
//
// What a BBS data file is: the one rule that ROSTRIX, CALTRIX and
// quorix-publish all ask. It answers three questions apart: which layout of
// user records a file holds, from its first record's length mark alone;
// whether a file given as the callers log is a user file, from the marks of
// its records wherever they lie; and whether its size is a whole number of
// records of a layout.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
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

// A user file whose first blocks were lost (zeroed, or cut away by a damaged
// disk) no longer carries the mark in its first record, but its other
// records still lie where the BBS wrote them, at multiples of the record
// size from the file's start, each with its mark. Such a file is told by a
// run of marks: the mark of one user layout at its place in this many
// consecutive records of that layout.
inline constexpr unsigned marks_in_a_run = 3;

// How many of a file's first bytes are looked at for a run before any page
// is made: its head, well past the blocks a damaged disk loses first.
inline constexpr std::size_t head_looked_at = std::size_t{64} * 1024;

// A run of marks that was seen: the layout whose mark it is (null: none
// seen) and the byte of the file its first mark lies at.
struct MarkRun {
  const Layout* records = nullptr;
  unsigned long long first_mark_at = 0;
};

// Watches a file's bytes, handed to it in pieces with the offset each lies
// at (calls as they are read, or whole blocks), for a run of marks of
// either user layout. Pieces are taken in the file's order; a piece that
// does not follow on from the last (the reading skipped ahead or went back)
// starts every run anew, so only marks of consecutive records are counted.
class UserMarkTracker {
 public:
  // Any piece: `bytes`, lying at byte `at`.
  constexpr void see(std::span<const unsigned char> bytes, unsigned long long at) {
    see_places(bytes, at);
    seen_to_ = at + bytes.size();
  }

  // One call record, lying at byte `at`: the quick way, for every call as
  // it is read. A call is shorter than a user record of either layout, so
  // one following on from the last holds at most one place of each.
  constexpr void see_call(std::span<const unsigned char, caller::record_size> call,
                          unsigned long long at) {
    if (at != seen_to_) return see(call, at);
    see_call_places(call, at);
    seen_to_ = at + caller::record_size;
  }

  // The first run seen; its layout null while none was.
  constexpr const MarkRun& run() const { return run_; }

 private:
  static constexpr std::size_t layout_count = std::size(user::layouts);

  // Where one layout's next mark lies (the first place at or past the
  // pieces seen), and how many marks in a row were seen just before it.
  struct Places {
    unsigned long long next = 0;
    unsigned in_a_row = 0;
  };

  // The byte at a layout's next place, and the place moved on.
  template <std::size_t layout>
  constexpr void note(unsigned char byte) {
    constexpr const Layout& records = *user::layouts[layout];
    Places& places = places_[layout];
    if (byte != user::length_mark_value) {
      places.in_a_row = 0;
    } else if (places.in_a_row < marks_in_a_run && ++places.in_a_row == marks_in_a_run &&
               run_.records == nullptr) {
      run_ = {&records, places.next - (marks_in_a_run - 1) * records.record_size};
    }
    places.next += records.record_size;
  }

  // Each layout in turn, from `layout` on, its constants known when
  // compiling.
  template <std::size_t layout = 0>
  constexpr void see_places(std::span<const unsigned char> bytes, unsigned long long at) {
    if constexpr (layout < layout_count) {
      constexpr const Layout& records = *user::layouts[layout];
      constexpr unsigned long long mark = records.offset_of(user::length_mark);
      constexpr unsigned long long stride = records.record_size;
      Places& places = places_[layout];
      // The next place lies in [at, at + stride) exactly when no place was
      // passed over between the last piece and this one.
      if (places.next - at >= stride) {
        places.next = at <= mark ? mark : mark + (at - mark + stride - 1) / stride * stride;
        places.in_a_row = 0;
      }
      while (places.next < at + bytes.size()) {
        note<layout>(bytes[static_cast<std::size_t>(places.next - at)]);
      }
      see_places<layout + 1>(bytes, at);
    }
  }

  template <std::size_t layout = 0>
  constexpr void see_call_places(std::span<const unsigned char, caller::record_size> call,
                                 unsigned long long at) {
    if constexpr (layout < layout_count) {
      static_assert(caller::record_size <= user::layouts[layout]->record_size);
      if (places_[layout].next < at + caller::record_size) {
        note<layout>(call[static_cast<std::size_t>(places_[layout].next - at)]);
      }
      see_call_places<layout + 1>(call, at);
    }
  }

  std::array<Places, layout_count> places_ = [] {
    std::array<Places, layout_count> first{};
    for (std::size_t layout = 0; layout < layout_count; ++layout) {
      first[layout].next = user::layouts[layout]->offset_of(user::length_mark);
    }
    return first;
  }();
  unsigned long long seen_to_ = 0;  // where the last piece ended
  MarkRun run_;
};

// The run of marks in `bytes`, which lie at byte `at` of a file (0: its
// head); its layout null when there is none.
constexpr MarkRun user_marks_run_in(std::span<const unsigned char> bytes,
                                    unsigned long long at = 0) {
  UserMarkTracker tracker;
  tracker.see(bytes, at);
  return tracker.run();
}

// Whether a file whose first bytes are `head` (head_looked_at of them, or
// all when it holds fewer) is a user file, not a callers log: its first
// record carries a mark, or a run of marks lies in its head.
constexpr bool user_file_by_head(std::span<const unsigned char> head) {
  return user_layout_marked(head) != nullptr || user_marks_run_in(head).records != nullptr;
}

// Why a run of marks is never seen in a callers log the BBS writes, wherever
// the records it is looked for in start: the places of `count` marks in a
// row of `records` lie that record size apart, and a call is 128 bytes, so
// where each falls inside its call is the first one's place plus that
// record size, again and again, modulo 128 (460 is 76 modulo 128, 468 is 84:
// each step moves a place 52 or 44 bytes back). Whether, for every place in
// a call the first mark can take, one of them falls into the call's text:
// its name or its location, bytes the BBS fills with the letters the caller
// typed and then NULs, never the mark's 23.
constexpr bool run_meets_a_calls_text(const Layout& records, unsigned count) {
  constexpr std::size_t text_end = caller::location.offset + caller::location.width;
  for (std::size_t first = 0; first < caller::record_size; ++first) {
    bool meets = false;
    for (std::size_t mark = 0; mark < count; ++mark) {
      meets = meets || (first + mark * records.record_size) % caller::record_size < text_end;
    }
    if (!meets) return false;
  }
  return true;
}
// The name and the location are one stretch of text from the call's start.
static_assert(caller::name.offset == 0 &&
              caller::name.offset + caller::name.width == caller::location.offset);
// Three marks in a row always meet a call's text; two need not (a first mark
// at byte 125 of a call puts the next at byte 73 of a later one in the
// 460-byte layout).
static_assert(run_meets_a_calls_text(user::packed, marks_in_a_run) &&
              run_meets_a_calls_text(user::unix_port, marks_in_a_run));
static_assert(!run_meets_a_calls_text(user::packed, marks_in_a_run - 1) &&
              !run_meets_a_calls_text(user::unix_port, marks_in_a_run - 1));
// The head holds a run of either layout.
static_assert(head_looked_at >= marks_in_a_run * user::unix_port.record_size);

}  // namespace layout
