// A set of names as the BBS compares them.
#include "privacy/name_table.h"

#include "caller_layout.h"
#include "user_layout.h"

namespace publish {
namespace {

using Words = std::array<std::uint64_t, NameKey::word_count>;

constexpr std::uint64_t in_every_byte(std::uint64_t byte) { return 0x0101010101010101ull * byte; }

// Eight bytes as one word, the first the lowest, whatever the host's byte
// order. Written out whole, it is one load (and a byte swap on a big-endian
// host).
std::uint64_t little_endian_word(const unsigned char* bytes) {
  return std::uint64_t{bytes[0]} | std::uint64_t{bytes[1]} << 8 | std::uint64_t{bytes[2]} << 16 |
         std::uint64_t{bytes[3]} << 24 | std::uint64_t{bytes[4]} << 32 |
         std::uint64_t{bytes[5]} << 40 | std::uint64_t{bytes[6]} << 48 |
         std::uint64_t{bytes[7]} << 56;
}

// The `count` bytes of a field's last, partial word, likewise: four bytes
// (a call's name) as one load.
template <std::size_t count>
std::uint64_t little_endian_part_word(const unsigned char* bytes) {
  static_assert(count < NameKey::bytes_per_word);
  if constexpr (count == 4) {
    return std::uint64_t{bytes[0]} | std::uint64_t{bytes[1]} << 8 | std::uint64_t{bytes[2]} << 16 |
           std::uint64_t{bytes[3]} << 24;
  } else {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i) word |= std::uint64_t{bytes[i]} << (8 * i);
    return word;
  }
}

// The text field `field` of a record where it lies, read a word at a time;
// the words past the field are zero. A call's name is looked up in place,
// with no copy of it made.
template <const layout::Field& field>
struct FieldInPlace {
  static_assert(field.offset == field.unix_offset, "a name lies where it does in every layout");
  static_assert(field.width <= NameKey::bytes);
  static constexpr std::size_t whole_words = field.width / NameKey::bytes_per_word;
  static constexpr std::size_t last_bytes = field.width % NameKey::bytes_per_word;

  const unsigned char* bytes;

  std::uint64_t operator[](std::size_t at) const {
    if (at < whole_words) return little_endian_word(bytes + at * NameKey::bytes_per_word);
    if constexpr (last_bytes > 0) {
      if (at == whole_words) {
        return little_endian_part_word<last_bytes>(bytes + at * NameKey::bytes_per_word);
      }
    }
    return 0;
  }
};

template <const layout::Field& field>
FieldInPlace<field> in_place(std::span<const unsigned char> record) {
  return {record.subspan(field.offset, field.width).data()};
}

template <const layout::Field& field>
Words copied(const FieldInPlace<field>& field_bytes) {
  Words words{};
  for (std::size_t at = 0; at < words.size(); ++at) words[at] = field_bytes[at];
  return words;
}

// 0x80 in each zero byte of the word; a borrow can also mark a byte above
// the first zero byte, never one below it, so the lowest mark is exact.
std::uint64_t zero_bytes(std::uint64_t word) {
  return (word - in_every_byte(0x01)) & ~word & in_every_byte(0x80);
}

// All ones in the bytes before the first of `zero_bytes`, zeros from it on.
std::uint64_t before_first(std::uint64_t zero_bytes) {
  const std::uint64_t first = zero_bytes & (~zero_bytes + 1);
  return (first >> 7) - 1;  // all ones when there is none
}

// 0x80 in each byte of the word from `low` to `high`.
std::uint64_t bytes_between(std::uint64_t word, unsigned char low, unsigned char high) {
  const std::uint64_t low_seven = word & in_every_byte(0x7F);
  // The top bit of each byte of the sums says: at least `low`; more than `high`.
  const std::uint64_t from_low = low_seven + in_every_byte(0x80u - low);
  const std::uint64_t past_high = low_seven + in_every_byte(0x7Fu - high);
  return (from_low ^ past_high) & ~word & in_every_byte(0x80);
}

// The name in a field's words, as the table holds it: its key, cut at the
// first NUL with capitals made small, and the bits a field must match.
HeldName held_name(const Words& field) {
  HeldName held;
  for (std::size_t at = 0; at < NameKey::word_count; ++at) {
    const std::uint64_t word = field[at];
    const std::uint64_t zeros = zero_bytes(word);
    const std::uint64_t name_bytes = before_first(zeros);
    const std::uint64_t letters = bytes_between(word, 'A', 'Z') | bytes_between(word, 'a', 'z');
    held.key.words[at] = (word | bytes_between(word, 'A', 'Z') >> 2) & name_bytes;
    // The name's bytes and the NUL that ends it, but the case bit of letters.
    const std::uint64_t through_nul = zeros == 0 ? ~std::uint64_t{0} : name_bytes << 8 | 0xFF;
    held.compared_bits.words[at] = through_nul & ~(letters >> 2);
    if (zeros != 0) break;  // the name ends in this word
  }
  return held;
}

bool is_empty(const NameKey& key) { return key.words[0] == 0; }

// A name's hash, from its words as they lie with the bit that tells a
// capital from a small letter taken out of every byte, so that it is the
// same for the name in any case. A field whose bytes after the name are
// zero, as the BBS writes them, has its name's hash as it lies.
template <typename NameWords>
std::uint64_t hash_of(const NameWords& words) {
  static_assert(NameKey::word_count == 5);
  constexpr std::uint64_t without_case_bit = ~in_every_byte(0x20);
  // Two multiplications for all five words: a name longer than 16 bytes is
  // rare, and its later words are mixed into the first two. A
  // multiplication's top bits depend on every bit below them, and the table
  // takes its slot from the top bits.
  constexpr std::uint64_t mixer = 0x9E3779B97F4A7C15ull;  // odd: 2^64 over the golden ratio
  const std::uint64_t even = (words[0] ^ words[2] ^ words[4]) & without_case_bit;
  const std::uint64_t odd = (words[1] ^ words[3]) & without_case_bit;
  return (even * mixer ^ odd) * mixer;
}

bool is_free(const HeldName& slot) { return is_empty(slot.key); }

// The bits of the field's word `at` that differ from the held name's.
template <typename NameWords>
std::uint64_t differ(const NameWords& field, const HeldName& held, std::size_t at) {
  return (field[at] ^ held.key.words[at]) & held.compared_bits.words[at];
}

// Whether the words of the field after its first sixteen bytes hold those of
// a held name that reaches into them. Apart, as most names end before; the
// field by value, so that a call's stays in a register.
template <typename NameWords>
[[gnu::noinline]] bool holds_after_sixteen_bytes(NameWords field, const HeldName& held) {
  static_assert(NameKey::word_count == 5);
  return (differ(field, held, 2) | differ(field, held, 3) | differ(field, held, 4)) == 0;
}

// Whether the name field's words hold the held name.
template <typename NameWords>
bool holds(const NameWords& field, const HeldName& held) {
  return (differ(field, held, 0) | differ(field, held, 1)) == 0 &&
         (held.compared_bits.words[2] == 0 || holds_after_sixteen_bytes(field, held));
}

// The slot of `table` that holds the name in the field's words, or else the
// free slot where it goes, probed from `hash`'s.
template <typename NameWords>
std::size_t slot_of(const NameTable& table, const NameWords& field, std::uint64_t hash) {
  auto at = static_cast<std::size_t>(hash >> table.slot_shift);
  while (!is_free(table.slots[at]) && !holds(field, table.slots[at])) {
    at = (at + 1) & table.last_slot;
  }
  return at;
}

// The first free slot from `hash`'s, for a name the table does not hold.
std::size_t free_slot_from(const NameTable& table, std::uint64_t hash) {
  auto at = static_cast<std::size_t>(hash >> table.slot_shift);
  while (!is_free(table.slots[at])) at = (at + 1) & table.last_slot;
  return at;
}

void grow(NameTable& table) {
  const std::vector<HeldName> held = std::move(table.slots);
  const std::size_t size = 2 * held.size();
  table.slots.assign(size, HeldName{});
  table.slot_shift = 64 - static_cast<unsigned>(std::countr_zero(size));
  table.last_slot = size - 1;
  for (const HeldName& name : held) {
    if (!is_free(name)) table.slots[free_slot_from(table, hash_of(name.key.words))] = name;
  }
}

void make_room_for_one_more(NameTable& table) {
  if (2 * (table.count + 1) > table.slots.size()) grow(table);
}

void hold(NameTable& table, std::size_t free_slot, const HeldName& name) {
  table.slots[free_slot] = name;
  ++table.count;
}

// Learns the name in a user record's field, as a left-out user's when
// `left_out`. A name learnt already (an alias that is another user's too,
// say) is found where it lies, as a call's is; a new one goes where the
// search ended, unless bytes after its NUL led the search astray.
template <const layout::Field& field>
void learn(NameTable& table, const FieldInPlace<field>& name, bool left_out) {
  make_room_for_one_more(table);
  const std::uint64_t hash = hash_of(name);
  const std::size_t at = slot_of(table, name, hash);
  if (!is_free(table.slots[at])) {
    table.slots[at].left_out = table.slots[at].left_out || left_out;
    return;
  }
  HeldName held = held_name(copied(name));
  if (is_free(held)) return;  // no call is made under no name
  held.left_out = left_out;
  const std::uint64_t key_hash = hash_of(held.key.words);
  if (key_hash == hash) {
    hold(table, at, held);
    return;
  }
  const std::size_t key_at = slot_of(table, held.key.words, key_hash);
  if (is_free(table.slots[key_at])) {
    hold(table, key_at, held);
  } else {
    table.slots[key_at].left_out = table.slots[key_at].left_out || left_out;
  }
}

// Whether a held name is a call's that is shown.
bool is_shown(const HeldName& slot) { return !is_free(slot) && !slot.left_out; }

// Whether the table holds the name of the call's name field, as no left-out
// user's, when the name was not found where the field's bytes as they lie
// lead (`hash_as_it_lies`): elsewhere only when bytes after the name are not
// all zero. Apart, as few calls need it.
[[gnu::noinline]] bool holds_name_after_all(const NameTable& table,
                                            std::span<const unsigned char> call,
                                            std::uint64_t hash_as_it_lies) {
  const NameKey key = held_name(copied(in_place<layout::caller::name>(call))).key;
  if (is_empty(key)) return false;
  const std::uint64_t hash = hash_of(key.words);
  return hash != hash_as_it_lies && is_shown(table.slots[slot_of(table, key.words, hash)]);
}

// Whether the table holds the name in a user record's field `field` as no
// left-out user's, found where its bytes as they lie lead or, when bytes
// follow its NUL, by its key.
template <const layout::Field& field>
bool holds_shown_name_of_user(const NameTable& table, std::span<const unsigned char> user) {
  const auto name = in_place<field>(user);
  const std::uint64_t hash = hash_of(name);
  const HeldName& slot = table.slots[slot_of(table, name, hash)];
  if (!is_free(slot)) return !slot.left_out;
  const NameKey key = held_name(copied(name)).key;
  if (is_empty(key)) return false;
  const std::uint64_t key_hash = hash_of(key.words);
  return key_hash != hash && is_shown(table.slots[slot_of(table, key.words, key_hash)]);
}

}  // namespace

bool holds_names_of_listed_user(const NameTable& table, std::span<const unsigned char> user) {
  namespace field = layout::user;
  const bool has_alias = user[field::alias.offset] != 0;
  return holds_shown_name_of_user<field::name>(table, user) &&
         (!has_alias || holds_shown_name_of_user<field::alias>(table, user));
}

[[gnu::flatten]] void learn_names_of_user(NameTable& table, std::span<const unsigned char> user) {
  learn(table, in_place<layout::user::name>(user), false);
  learn(table, in_place<layout::user::alias>(user), false);
}

[[gnu::flatten]] void learn_names_of_left_out_user(NameTable& table,
                                                   std::span<const unsigned char> user) {
  learn(table, in_place<layout::user::name>(user), true);
  learn(table, in_place<layout::user::alias>(user), true);
}

// Every call passes through here: its name is looked up where it lies and,
// flattened, with no call out of this function but for a rare name.
[[gnu::flatten]] bool holds_name_of_call(const NameTable& table,
                                         std::span<const unsigned char> call) {
  const auto field = in_place<layout::caller::name>(call);
  const std::uint64_t hash = hash_of(field);
  const HeldName& slot = table.slots[slot_of(table, field, hash)];
  if (!is_free(slot)) return !slot.left_out;
  return holds_name_after_all(table, call, hash);
}

}  // namespace publish
