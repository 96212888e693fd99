#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "report_support.h"
#include "test_support.h"

namespace {

using testing_support::ScratchFolder;
using testing_support::write_file;

// Every record read from a file of `size` patterned bytes.
std::vector<std::string> records_of(std::size_t size, std::size_t record_size) {
  ScratchFolder folder;
  const std::string path = folder / "data";
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  write_file(path, bytes);

  report::DataFile file;
  EXPECT_TRUE(report::open_data_file(path.c_str(), file));
  std::vector<std::string> records;
  std::vector<unsigned char> record(record_size);
  while (report::read_record(file, record)) {
    const std::string got(record.begin(), record.end());
    EXPECT_EQ(got, bytes.substr(records.size() * record_size, record_size));
    records.push_back(got);
  }
  EXPECT_FALSE(report::read_record(file, record)) << "the end stays the end";
  report::close_data_file(file);
  return records;
}

TEST(DataFile, YieldsEveryWholeRecordAndDropsATrailingPart) {
  constexpr std::size_t block = sizeof(report::DataFile{}.block);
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
    SCOPED_TRACE(testing::Message() << c.file_size << " bytes in records of " << c.record_size);
    EXPECT_EQ(records_of(c.file_size, c.record_size).size(), c.records);
  }
}

TEST(DataFile, OpensOnlyWhatCanBeReadAsAFile) {
  ScratchFolder folder;
  report::DataFile file;
  EXPECT_FALSE(report::open_data_file((folder / "missing.bbs").c_str(), file));
  EXPECT_FALSE(report::open_data_file(folder.path().c_str(), file));
  EXPECT_FALSE(report::open_data_file("", file));
}

}  // namespace
