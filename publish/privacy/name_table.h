// File: name_table.h
//
// A set of names as the BBS compares them, learnt from the user file's
// records and looked up in the callers log's where each name lies: no
// string is made for a record, and a call costs a hash of a few machine
// words and, mostly, one slot compared.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace publish {

// A name as the BBS compares names: up to its first NUL or its field's end,
// ASCII letters in lower case, other bytes as they are, zero-padded and held
// in machine words, its first byte the lowest of the first word on any host.
// Two names are one name exactly when their keys are equal; the empty name's
// key is all zeros.
struct NameKey {
  static constexpr std::size_t bytes_per_word = 8;
  static constexpr std::size_t bytes = 36;  // the widest name field, a call's
  static constexpr std::size_t word_count = (bytes + bytes_per_word - 1) / bytes_per_word;
  std::array<std::uint64_t, word_count> words{};
};

// A learnt name, as a name field is compared with it where it lies.
struct HeldName {
  NameKey key;  // all zeros: a free slot
  // The bits of a name field that must equal the key's: every bit of the
  // name's bytes and of the NUL after it, but the bit that tells a capital
  // from a small letter in its letters; none after.
  NameKey compared_bits;
  // Learnt from a user left out, too: no call is shown under it.
  bool left_out = false;
};

// Open addressing with linear probing, never more than half full.
struct NameTable {
  static constexpr std::size_t first_size = 256;
  std::vector<HeldName> slots = std::vector<HeldName>(first_size);  // a power of two of them
  std::size_t count = 0;
  std::size_t last_slot = first_size - 1;
  // A hash's top bits, shifted down by this, are its slot.
  unsigned slot_shift = 64 - std::countr_zero(first_size);
};

// Learns the name and the alias of a user record of either layout.
void learn_names_of_user(NameTable& table, std::span<const unsigned char> user);

// Learns them as a left-out user's: each is held as left out, whoever else
// has it, before or after.
void learn_names_of_left_out_user(NameTable& table, std::span<const unsigned char> user);

// Whether the table holds the name of a call record, and holds it as no
// left-out user's.
bool holds_name_of_call(const NameTable& table, std::span<const unsigned char> call);

// Whether the table holds the name of a user record and its alias (unless
// it has none), each as no left-out user's: a user the User Listing shows,
// under names no user left out has. `user` reaches at least to the alias's
// end; the two lie where they do in either layout, and nothing else of the
// record is looked at.
bool holds_names_of_listed_user(const NameTable& table, std::span<const unsigned char> user);

}  // namespace publish
