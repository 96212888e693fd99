// File: read_trace.h
//
// What one reading of a file took from it: where each run of bytes lay, in
// the order they were read, and a digest of them all. Taking the same runs
// again later and comparing digests tells whether the file still holds the
// bytes the first reading saw, whatever its times say (a writer through a
// shared memory map moves neither).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform.h"

namespace report {

// A 64-bit digest of a stream of bytes, the same however the stream is cut
// into pieces. Not cryptographic: it tells a changed file from the same one,
// not a forger's.
class StreamDigest {
 public:
  void add(const unsigned char* bytes, std::size_t size);
  std::uint64_t value() const;

 private:
  static constexpr std::size_t stripe = 32;
  std::uint64_t lanes_[4] = {0x60ea27eeadc0b5d6, 0xc2b2ae3d27d4eb4f, 0, 0x61c8864e7a143579};
  unsigned char pending_[stripe] = {};
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;
};

struct ReadSpan {
  unsigned long long offset = 0;
  unsigned long long size = 0;
};

class ReadTrace {
 public:
  // Notes `size` bytes read from byte `offset` of the file.
  void add(unsigned long long offset, const unsigned char* bytes, std::size_t size);
  void clear() { *this = ReadTrace(); }

  std::uint64_t digest() const { return digest_.value(); }
  const std::vector<ReadSpan>& spans() const { return spans_; }

 private:
  StreamDigest digest_;
  std::vector<ReadSpan> spans_;
};

// The digest of the runs of `trace` read again from `file` (by offset, so
// its reading position is of no matter); nothing, with the system's why
// (platform::file_cut_while_read when a run comes back short), when they
// cannot all be read.
struct RetakenDigest {
  std::optional<std::uint64_t> digest;
  platform::ErrorCode error = 0;
};
RetakenDigest retake(const platform::File& file, const ReadTrace& trace);

}  // namespace report
