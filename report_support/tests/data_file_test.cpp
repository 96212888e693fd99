#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "report_support.h"
#include "test_support.h"

namespace {

using testing_support::ScratchFolder;
using testing_support::write_file;

// Every record read from a file of `size` patterned bytes, `block_size`
// bytes a read.
std::vector<std::string> records_of(std::size_t size, std::size_t record_size,
                                    std::size_t block_size) {
  ScratchFolder folder;
  const std::string path = folder / "data";
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  write_file(path, bytes);

  auto file = report::DataFile::open(path, block_size);
  EXPECT_TRUE(file);
  if (!file) return {};
  std::vector<std::string> records;
  std::vector<unsigned char> record(record_size);
  while (file->read_record(record)) {
    const std::string got(record.begin(), record.end());
    EXPECT_EQ(got, bytes.substr(records.size() * record_size, record_size));
    records.push_back(got);
  }
  EXPECT_FALSE(file->read_record(record)) << "the end stays the end";
  EXPECT_FALSE(file->read_failed()) << "the end and a part-record are no read error";
  return records;
}

TEST(DataFile, YieldsEveryWholeRecordAndDropsATrailingPart) {
  constexpr std::size_t block = report::DataFile::default_block_size;
  struct Case {
    std::size_t file_size;
    std::size_t record_size;
    std::size_t records;
  };
  const Case cases[] = {
      {0, 460, 0},
      {459, 460, 0},
      {460, 460, 1},
      {461, 460, 1},
      {138000, 460, 300},
      {137999, 460, 299},
      {block, 128, block / 128},
      {block + 1, 128, block / 128},
      {3 * block + 100, 460, (3 * block + 100) / 460},
  };
  for (const auto& c : cases) {
    for (const std::size_t block_size : {std::size_t{1}, std::size_t{1000}, block}) {
      SCOPED_TRACE(testing::Message() << c.file_size << " bytes in records of " << c.record_size
                                      << ", read " << block_size << " at a time");
      if (block_size == 1 && c.file_size > 10000) continue;  // slow, and adds nothing
      EXPECT_EQ(records_of(c.file_size, c.record_size, block_size).size(), c.records);
    }
  }
}

TEST(DataFile, OpensOnlyWhatCanBeReadAsAFile) {
  ScratchFolder folder;
  EXPECT_FALSE(report::DataFile::open(folder / "missing.bbs"));
  EXPECT_FALSE(report::DataFile::open(folder.path().string()));
  EXPECT_FALSE(report::DataFile::open(""));
}

}  // namespace
