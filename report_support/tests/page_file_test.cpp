#include "page_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::read_file;
using testing_support::ScratchFolder;
using testing_support::write_file;

TEST(PageFile, ReplacesAnExistingPage) {
  ScratchFolder folder;
  const std::string path = folder / "page.htm";
  write_file(path, std::string(10000, 'o'));
  auto page = report::create_page_file(path, {}).page;
  ASSERT_TRUE(page);
  page->write("new\n");
  ASSERT_TRUE(page->close());
  EXPECT_EQ(read_file(path), "new\r\n");
}

// The data file under any name: a .bbs name, refused for its name first,
// and a name of another kind, whose bytes hold no NUL either, so that only
// its being the same file keeps it, whether by the same path or a link.
TEST(PageFile, NeverEmptiesTheDataFileWhateverThePathLooksLike) {
  ScratchFolder folder;
  const std::string content(920, 'u');
  write_file(folder / "user.bbs", content);
  std::filesystem::create_hard_link(folder / "user.bbs", folder / "hard.bbs");
  std::filesystem::create_symlink(folder / "user.bbs", folder / "soft.bbs");
  std::filesystem::create_symlink(folder / "soft.bbs", folder / "softer.bbs");
  write_file(folder / "users.dat", content);
  std::filesystem::create_directory(folder / "hard");
  std::filesystem::create_hard_link(folder / "users.dat", folder / "hard/page.htm");
  std::filesystem::create_directory(folder / "soft");
  std::filesystem::create_symlink(folder / "users.dat", folder / "soft/page.htm");
  struct Case {
    std::string data_path;
    std::vector<std::string> page_paths;
  };
  const Case cases[] = {
      {folder / "user.bbs",
       {folder / "user.bbs", folder / "./user.bbs", folder / "hard.bbs", folder / "soft.bbs",
        folder / "softer.bbs"}},
      {folder / "users.dat",
       {folder / "users.dat", folder / "hard/page.htm", folder / "soft/page.htm"}},
  };
  for (const Case& c : cases) {
    auto data = report::DataFile::open(c.data_path).file;
    ASSERT_TRUE(data);
    for (const std::string& page_path : c.page_paths) {
      SCOPED_TRACE(page_path);
      const auto created = report::create_page_file(page_path, data->identity());
      EXPECT_FALSE(created.page);
      EXPECT_EQ(created.refusal, report::PageRefusal::names_data_file);
      EXPECT_EQ(read_file(c.data_path), content);
    }
  }
}

// Any of the BBS's own files, not only the data file of the run, whether
// named or reached through a link: an empty callers log holds no NUL byte to
// tell it from a page.
TEST(PageFile, ABbsFileThatIsNotTheDataFileIsNoPage) {
  ScratchFolder folder;
  write_file(folder / "users.dat", std::string(920, 'u'));
  write_file(folder / "callers.bbs", "");
  std::filesystem::create_symlink(folder / "callers.bbs", folder / "page.htm");

  auto data = report::DataFile::open(folder / "users.dat").file;
  ASSERT_TRUE(data);
  for (const std::string& report_path :
       {folder / "lastus01.Bbs", folder / "callers.bbs", folder / "page.htm"}) {
    SCOPED_TRACE(report_path);
    const auto created = report::create_page_file(report_path, data->identity());
    EXPECT_FALSE(created.page);
    EXPECT_EQ(created.refusal, report::PageRefusal::not_a_page);
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "lastus01.Bbs"));
  EXPECT_EQ(read_file(folder / "callers.bbs"), "");
}

TEST(PageFile, CreationFailsWhereNoFileCanBe) {
  ScratchFolder folder;
  for (const std::string& path :
       {folder / "missing/page.htm", folder.path().string(), std::string()}) {
    SCOPED_TRACE(path);
    const auto created = report::create_page_file(path, {});
    EXPECT_FALSE(created.page);
    EXPECT_EQ(created.refusal, report::PageRefusal::failed);
  }
}

// Another process that holds the lock of the file at `path`, as a run
// writing that page would, until let go.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int started[2];
    if (::pipe(started) != 0 || ::pipe(release_) != 0) throw std::runtime_error("pipe failed");
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
      const int fd = ::open(path.c_str(), O_RDONLY);
      char byte = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      (void)!::write(started[1], &byte, 1);
      ::close(release_[1]);
      (void)!::read(release_[0], &byte, 1);  // until the test lets go
      _exit(0);
    }
    ::close(started[1]);
    ::close(release_[0]);
    char byte = 'n';
    (void)!::read(started[0], &byte, 1);
    ::close(started[0]);
    if (byte != 'y') throw std::runtime_error("the other process could not lock " + path);
  }
  ~LockHolder() { let_go(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  LockHolder(LockHolder&&) = delete;
  LockHolder& operator=(LockHolder&&) = delete;

  void let_go() {
    if (child_ <= 0) return;
    ::close(release_[1]);
    int status = 0;
    (void)::waitpid(child_, &status, 0);
    child_ = 0;
  }

 private:
  pid_t child_ = 0;
  int release_[2] = {-1, -1};
};

TEST(PageFile, APageAnotherRunKeepsTooLongIsRefusedUntouched) {
  ScratchFolder folder;
  const std::string path = folder / "page.htm";
  write_file(path, "the other run's page");
  LockHolder other_run(path);
  const auto created = report::create_page_file(path, {}, 4096, std::chrono::milliseconds(300));
  EXPECT_FALSE(created.page);
  EXPECT_EQ(created.refusal, report::PageRefusal::in_use);
  EXPECT_EQ(read_file(path), "the other run's page");
}

TEST(PageFile, ARunWaitsForAnotherRunThatEndsInTime) {
  ScratchFolder folder;
  const std::string path = folder / "page.htm";
  write_file(path, "the other run's page");
  LockHolder other_run(path);
  std::thread ending([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other_run.let_go();
  });
  auto page = report::create_page_file(path, {}, 4096, std::chrono::minutes(5)).page;
  ending.join();
  ASSERT_TRUE(page);
  page->write("new\n");
  ASSERT_TRUE(page->close());
  EXPECT_EQ(read_file(path), "new\r\n");
}

}  // namespace
