#include "page_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "test_support.h"

namespace {

using testing_support::read_file;
using testing_support::ScratchFolder;
using testing_support::write_file;

TEST(PageFile, ReplacesAnExistingPage) {
  ScratchFolder folder;
  const std::string path = folder / "page.htm";
  write_file(path, std::string(10000, 'o'));
  std::optional<report::PageWriter> page;
  ASSERT_EQ(report::create_page_file(path.c_str(), {}, page), report::PageCreation::created);
  page->write("new\n");
  ASSERT_TRUE(page->close());
  EXPECT_EQ(read_file(path), "new\r\n");
}

TEST(PageFile, NeverEmptiesTheDataFileWhateverThePathLooksLike) {
  ScratchFolder folder;
  const std::string data_path = folder / "user.bbs";
  const std::string content(920, 'u');
  write_file(data_path, content);
  std::filesystem::create_hard_link(data_path, folder / "hard.bbs");
  std::filesystem::create_symlink(data_path, folder / "soft.bbs");
  std::filesystem::create_symlink(folder / "soft.bbs", folder / "softer.bbs");

  auto data = report::DataFile::open(data_path.c_str());
  ASSERT_TRUE(data);
  for (const std::string& report_path : {data_path, folder / "./user.bbs", folder / "hard.bbs",
                                         folder / "soft.bbs", folder / "softer.bbs"}) {
    SCOPED_TRACE(report_path);
    std::optional<report::PageWriter> page;
    EXPECT_EQ(report::create_page_file(report_path.c_str(), data->identity(), page),
              report::PageCreation::names_data_file);
    EXPECT_FALSE(page);
    EXPECT_EQ(read_file(data_path), content);
  }
}

TEST(PageFile, CreationFailsWhereNoFileCanBe) {
  ScratchFolder folder;
  for (const std::string& path :
       {folder / "missing/page.htm", folder.path().string(), std::string()}) {
    SCOPED_TRACE(path);
    std::optional<report::PageWriter> page;
    EXPECT_EQ(report::create_page_file(path.c_str(), {}, page), report::PageCreation::failed);
  }
}

}  // namespace
