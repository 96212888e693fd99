#include "data_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace {

using report::DataFile;
using testing_support::ScratchFolder;
using testing_support::write_file;

// Every test record is this long: not a divisor of any block size below but
// its own multiples, so most records lie across a block's end somewhere.
constexpr std::size_t record_size = 12;

// `size` bytes in which no byte equals its neighbours, nor the byte a record
// or a block away: one taken from the wrong place shows.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

// The block sizes the records are read through, each against the record.
struct BlockSize {
  std::size_t bytes;
  const char* against_the_record;
};
const BlockSize block_sizes[] = {
    {1, "one byte: every record read across blocks"},
    {5, "smaller: every record across two or three blocks"},
    {record_size, "equal: each record a block of its own"},
    {18, "larger, not a multiple: every other record across a block's end"},
    {3 * record_size, "a multiple: no record across a block's end"},
    {1000, "much larger, not a multiple"},
    {DataFile::default_block_size, "the programs' own, not a multiple"},
};

// File sizes, for a given block size: none, a part-record, one record, one
// and a part, many records, many and a part, and a few blocks and a part.
std::vector<std::size_t> file_sizes(std::size_t block) {
  return {0,
          record_size - 1,
          record_size,
          record_size + 1,
          40 * record_size,
          40 * record_size + 7,
          3 * block + 5};
}

TEST(DataFile, NextRecordGivesEveryWholeRecordAsStoredThroughAnyBlockSize) {
  ScratchFolder folder;
  const std::string path = folder / "data.bbs";
  for (const BlockSize& block : block_sizes) {
    for (const std::size_t size : file_sizes(block.bytes)) {
      SCOPED_TRACE(testing::Message() << size << " bytes read " << block.bytes << " at a time ("
                                      << block.against_the_record << ")");
      const std::string bytes = patterned(size);
      write_file(path, bytes);
      auto file = DataFile::open(path, report::platform::PipeWait::for_writer, block.bytes).file;
      ASSERT_TRUE(file);

      std::size_t records = 0;
      for (auto record = file->next_record(record_size); !record.empty();
           record = file->next_record(record_size), ++records) {
        const std::string got(record.begin(), record.end());
        const std::string stored = bytes.substr(records * record_size, record_size);
        EXPECT_EQ(got, stored) << "record " << records;
        if (got != stored) break;  // the first record astray is enough
      }
      EXPECT_EQ(records, size / record_size) << "a trailing part-record is no record";
      EXPECT_TRUE(file->next_record(record_size).empty()) << "the end stays the end";
      EXPECT_TRUE(file->next_record(1).empty()) << "even for a shorter record";
      EXPECT_FALSE(file->read_failed()) << "the end and a part-record are no read error";
      EXPECT_EQ(file->position(), size) << "at the end, the whole length of the file";
    }
  }
}

// What is looked at besides the records (the first bytes, looked at twice
// and more than a block holds, and bytes read where they lie part way
// through) leaves every record where it was, and where the next one begins
// is always said.
TEST(DataFile, LookingAtBytesLeavesTheRecordsAsStored) {
  ScratchFolder folder;
  const std::string path = folder / "data.bbs";
  for (const BlockSize& block : block_sizes) {
    for (const std::size_t size : file_sizes(block.bytes)) {
      SCOPED_TRACE(testing::Message() << size << " bytes read " << block.bytes << " at a time ("
                                      << block.against_the_record << ")");
      const std::string bytes = patterned(size);
      write_file(path, bytes);
      auto file = DataFile::open(path, report::platform::PipeWait::for_writer, block.bytes).file;
      ASSERT_TRUE(file);
      const auto looked_at = [&](std::size_t count) {
        const auto first = file->first_bytes(count);
        return std::string(first.begin(), first.end());
      };
      EXPECT_EQ(looked_at(record_size / 2), bytes.substr(0, record_size / 2));
      EXPECT_EQ(looked_at(2 * block.bytes + 3), bytes.substr(0, 2 * block.bytes + 3));
      EXPECT_EQ(file->next_record_at(), 0U);
      std::size_t records = 0;
      for (auto record = file->next_record(record_size); !record.empty();
           record = file->next_record(record_size)) {
        EXPECT_EQ(std::string(record.begin(), record.end()),
                  bytes.substr(records * record_size, record_size));
        ++records;
        ASSERT_EQ(file->next_record_at(), records * record_size);
        // A read where the bytes lie, part way: a few from the start (a
        // file with a record holds them), and past the file's end.
        unsigned char read[5];
        report::platform::ErrorCode error = 0;
        ASSERT_EQ(file->read_at(read, 1, error), 5);
        EXPECT_EQ(std::string(read, read + 5), bytes.substr(1, 5));
        EXPECT_EQ(file->read_at(read, size, error), 0);
      }
      EXPECT_EQ(records, size / record_size);
      EXPECT_FALSE(file->read_failed());
    }
  }
}

// A record type of the test's own, decoded as the programs' records are:
// where the record starts, as its first eight bytes say (little-endian).
struct PlacedLayout {
  std::size_t record_size;
};
constexpr PlacedLayout placed_layout{record_size};

struct Placed {
  std::uint64_t offset = 0;

  template <const PlacedLayout& records>
  static void decode(std::span<const unsigned char, records.record_size> bytes, Placed& record) {
    record.offset = 0;
    for (std::size_t i = 8; i-- > 0;) record.offset = record.offset << 8 | bytes[i];
  }
};

std::string placed_records(std::size_t count) {
  std::string bytes;
  for (std::uint64_t offset = 0; bytes.size() < count * record_size; offset += record_size) {
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>(offset >> (8 * i) & 0xFF);
    bytes += "rec\n";
  }
  return bytes;
}

// Shows every third record, as the first byte of each says.
class EveryThird final : public report::RecordFilter {
 public:
  bool shows(std::span<const unsigned char> record) override {
    return record[0] % (3 * record_size) == 0;
  }
};

TEST(DataFile, ReadRecordDecodesTheRecordsAFilterShowsInTurn) {
  ScratchFolder folder;
  const std::string path = folder / "data.bbs";
  constexpr std::size_t count = 20;  // offsets below 256: the first byte is the offset
  write_file(path, placed_records(count) + "part");
  EveryThird every_third;
  for (const BlockSize& block : block_sizes) {
    SCOPED_TRACE(block.against_the_record);
    for (report::RecordFilter* filter : {static_cast<report::RecordFilter*>(nullptr),
                                         static_cast<report::RecordFilter*>(&every_third)}) {
      auto file = DataFile::open(path, report::platform::PipeWait::for_writer, block.bytes).file;
      ASSERT_TRUE(file);
      const std::size_t step = filter == nullptr ? 1 : 3;
      std::vector<std::uint64_t> expected;
      for (std::size_t n = 0; n < count; n += step) expected.push_back(n * record_size);
      std::vector<std::uint64_t> read;
      Placed record;
      const auto next = [&] {
        return filter == nullptr ? report::read_record<placed_layout>(*file, record)
                                 : report::read_record<placed_layout>(*file, record, *filter);
      };
      while (next()) read.push_back(record.offset);
      EXPECT_EQ(read, expected);
      EXPECT_FALSE(report::read_record<placed_layout>(*file, record)) << "the end stays the end";
      EXPECT_EQ(record.offset, expected.back()) << "the last record read is left as it was";
    }
  }
}

TEST(DataFile, AReadErrorEndsTheRecordsAndIsKept) {
  ScratchFolder folder;
  // A folder opened as a file: each read of it fails.
  report::platform::File opened = report::platform::File::owned(
      ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), {}, false);
  ASSERT_TRUE(opened.is_open());
  DataFile file(std::move(opened), 1000);
  EXPECT_TRUE(file.next_record(record_size).empty());
  EXPECT_TRUE(file.read_failed());
  EXPECT_EQ(file.read_error(), static_cast<report::platform::ErrorCode>(EISDIR));
  EXPECT_TRUE(file.next_record(record_size).empty()) << "the end stays the end";
  EXPECT_TRUE(file.read_failed());
}

TEST(DataFile, OpensOnlyWhatCanBeReadAsAFileAndSaysWhyNot) {
  ScratchFolder folder;
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {folder / "missing.bbs", ENOENT},
      {folder.path().string(), EISDIR},
      {"", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const report::OpenedDataFile opened = DataFile::open(c.path);
    EXPECT_FALSE(opened.file);
    EXPECT_EQ(opened.error, static_cast<report::platform::ErrorCode>(c.error));
  }
}

TEST(DataFile, APipeNotWaitedForOpensWithNoWriter) {
  ScratchFolder folder;
  const std::string path = folder / "pipe.bbs";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Waited for, this open would never return: the alarm ends the test.
  (void)::alarm(60);
  const report::OpenedDataFile opened = DataFile::open(path, report::platform::PipeWait::never);
  (void)::alarm(0);
  ASSERT_TRUE(opened.file);
  EXPECT_FALSE(opened.file->state().regular);
}

}  // namespace
