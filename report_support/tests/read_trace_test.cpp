// The trace of a reading: its digest the same however the bytes came in
// pieces, another for other bytes, and the same bytes taken again from the
// file by the spans it noted.
#include "read_trace.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "test_support.h"

namespace {

std::uint64_t digest_in_pieces(const std::string& bytes, std::size_t piece) {
  report::StreamDigest digest;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::size_t size = std::min(piece, bytes.size() - at);
    digest.add(reinterpret_cast<const unsigned char*>(bytes.data() + at), size);
  }
  return digest.value();
}

std::string random_bytes(std::size_t size) {
  // The same bytes at every run, so that a failure can be seen again.
  std::mt19937 random(20270101);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

TEST(StreamDigest, IsTheSameHoweverTheBytesArePieced) {
  const std::string bytes = random_bytes(1000);
  const std::uint64_t whole = digest_in_pieces(bytes, bytes.size());
  for (const std::size_t piece : {1UL, 7UL, 31UL, 32UL, 33UL, 64UL, 999UL}) {
    EXPECT_EQ(digest_in_pieces(bytes, piece), whole) << piece;
  }
}

// Every byte changed, in each bit, at each place of a stripe, the length,
// and a stripe of zeros more: each gives a digest of its own.
TEST(StreamDigest, TellsEveryChangeOfAByteOrTheLength) {
  const std::string bytes = random_bytes(100);
  const std::uint64_t original = digest_in_pieces(bytes, 13);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
      ASSERT_NE(digest_in_pieces(changed, 13), original) << at << " " << bit;
    }
  }
  EXPECT_NE(digest_in_pieces(bytes.substr(0, 99), 13), original);
  const std::string zeros(64, '\0');
  EXPECT_NE(digest_in_pieces(zeros, 64), digest_in_pieces(zeros + std::string(32, '\0'), 64));
}

TEST(ReadTrace, TakesTheSameSpansAgainFromTheFile) {
  testing_support::ScratchFolder folder;
  const std::string path = folder / "data.bbs";
  std::string bytes = random_bytes(5000);
  testing_support::write_file(path, bytes);
  report::ReadTrace trace;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  trace.add(0, data, 100);
  trace.add(100, data + 100, 900);  // the same span, on
  trace.add(4000, data + 4000, 1000);
  trace.add(0, data, 164);  // read again
  ASSERT_EQ(trace.spans().size(), 3U);
  EXPECT_EQ(trace.spans()[0].size, 1000U);

  auto opened = report::platform::open_for_reading(path);
  ASSERT_TRUE(opened.file.is_open());
  EXPECT_EQ(report::retake(opened.file, trace).digest, trace.digest());
  // A byte past every span changes nothing; one inside a span does.
  bytes[2000] = static_cast<char>(bytes[2000] + 1);
  testing_support::write_file(path, bytes);
  EXPECT_EQ(report::retake(opened.file, trace).digest, trace.digest());
  bytes[4500] = static_cast<char>(bytes[4500] + 1);
  testing_support::write_file(path, bytes);
  EXPECT_NE(report::retake(opened.file, trace).digest, trace.digest());
  // Cut short of a span: said so.
  testing_support::write_file(path, bytes.substr(0, 4200));
  const report::RetakenDigest cut = report::retake(opened.file, trace);
  EXPECT_FALSE(cut.digest);
  EXPECT_EQ(cut.error, report::platform::file_cut_while_read);
}

}  // namespace
