// What a reading took from a file, and taking it again.
#include "read_trace.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace report {
namespace {

constexpr std::uint64_t prime_1 = 0x9e3779b185ebca87;
constexpr std::uint64_t prime_2 = 0xc2b2ae3d27d4eb4f;
constexpr std::uint64_t prime_3 = 0x165667b19e3779f9;

// The digest is compared only within one run on one machine: the words are
// taken in the machine's own byte order.
std::uint64_t word_at(const unsigned char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

std::uint64_t mixed(std::uint64_t lane, std::uint64_t word) {
  return std::rotl(lane + word * prime_2, 31) * prime_1;
}

// The two halves of a 128-bit product, folded: each bit of either factor
// reaches many of the result's, in a multiplication and an exclusive or.
#ifdef __SIZEOF_INT128__
__extension__ using Product = unsigned __int128;
std::uint64_t folded_product(std::uint64_t a, std::uint64_t b) {
  const Product product = Product{a} * b;
  // The halves taken as two words of memory, in either order (the fold is
  // the same): GCC otherwise stores each product to the stack and loads it
  // back, five instructions in 24 of each stripe.
  std::uint64_t halves[2];
  static_assert(sizeof halves == sizeof product);
  std::memcpy(halves, &product, sizeof halves);
  return halves[0] ^ halves[1];
}
#else
// Where the compiler has no 128-bit type (32-bit hosts), from 32-bit halves.
std::uint64_t folded_product(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t low_half = 0xffffffff;
  const std::uint64_t a_low = a & low_half;
  const std::uint64_t a_high = a >> 32;
  const std::uint64_t b_low = b & low_half;
  const std::uint64_t b_high = b >> 32;
  const std::uint64_t low = a_low * b_low;
  const std::uint64_t middle_1 = a_high * b_low;
  const std::uint64_t middle_2 = a_low * b_high;
  const std::uint64_t high = a_high * b_high;
  const std::uint64_t carried = (low >> 32) + (middle_1 & low_half) + (middle_2 & low_half);
  const std::uint64_t product_low = (carried << 32) | (low & low_half);
  const std::uint64_t product_high = high + (middle_1 >> 32) + (middle_2 >> 32) + (carried >> 32);
  return product_low ^ product_high;
}
#endif

// One 32-byte stripe into the lanes.
void take_stripe(std::uint64_t (&lanes)[4], const unsigned char* bytes) {
  lanes[0] = folded_product(word_at(bytes) ^ lanes[0] ^ prime_1, word_at(bytes + 8) ^ lanes[1]);
  lanes[2] =
      folded_product(word_at(bytes + 16) ^ lanes[2] ^ prime_2, word_at(bytes + 24) ^ lanes[3]);
  // Counters, so that a stripe of zeros still moves the lanes on.
  lanes[1] += prime_3;
  lanes[3] += prime_1;
}

}  // namespace

void StreamDigest::add(const unsigned char* bytes, std::size_t size) {
  length_ += size;
  if (pending_size_ > 0) {
    const std::size_t take = std::min(size, stripe - pending_size_);
    std::copy_n(bytes, take, pending_ + pending_size_);
    pending_size_ += take;
    bytes += take;
    size -= take;
    if (pending_size_ < stripe) return;
    take_stripe(lanes_, pending_);
    pending_size_ = 0;
  }
  // The lanes kept apart from the bytes, which may be anything in memory.
  std::uint64_t lanes[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
  for (; size >= stripe; bytes += stripe, size -= stripe) take_stripe(lanes, bytes);
  std::copy_n(lanes, 4, lanes_);
  std::copy_n(bytes, size, pending_);
  pending_size_ = size;
}

std::uint64_t StreamDigest::value() const {
  std::uint64_t value = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) +
                        std::rotl(lanes_[2], 12) + std::rotl(lanes_[3], 18);
  for (const std::uint64_t lane : lanes_) value = (value ^ mixed(0, lane)) * prime_1 + prime_3;
  value += length_;
  for (std::size_t at = 0; at < pending_size_; ++at) {
    value = std::rotl(value ^ (pending_[at] * prime_3), 11) * prime_1;
  }
  value ^= value >> 33;
  value *= prime_2;
  value ^= value >> 29;
  value *= prime_3;
  return value ^ (value >> 32);
}

void ReadTrace::add(unsigned long long offset, const unsigned char* bytes, std::size_t size) {
  if (size == 0) return;
  digest_.add(bytes, size);
  if (!spans_.empty() && spans_.back().offset + spans_.back().size == offset) {
    spans_.back().size += size;
  } else {
    spans_.push_back({offset, size});
  }
}

RetakenDigest retake(const platform::File& file, const ReadTrace& trace) {
  constexpr std::size_t block_size = std::size_t{256} * 1024;
  const auto block = std::make_unique_for_overwrite<unsigned char[]>(block_size);
  StreamDigest digest;
  for (const ReadSpan& span : trace.spans()) {
    for (unsigned long long done = 0; done < span.size;) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<unsigned long long>(span.size - done, block_size));
      const long long got = platform::read_at(file, block.get(), want, span.offset + done);
      if (got < 0) return {std::nullopt, platform::last_error()};
      if (got == 0) return {std::nullopt, platform::file_cut_while_read};
      digest.add(block.get(), static_cast<std::size_t>(got));
      done += static_cast<unsigned long long>(got);
    }
  }
  return {digest.value(), 0};
}

}  // namespace report
