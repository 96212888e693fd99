// Opening a page whose path is given to another file between the platform
// layer's look at it and its open: the open fails, saying so, and never with
// a reason left over from an earlier call ("Success"). The path is changed
// from inside stat, which this program alone replaces.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>

#include "platform.h"
#include "test_support.h"

namespace {

// What is done to `path` right after the next stat of it: once.
struct AfterStat {
  std::string path;
  std::function<void()> action;
};
AfterStat& after_stat() {
  static AfterStat pending;
  return pending;
}

}  // namespace

// The programs are built with 64-bit file offsets: their stat is stat64.
extern "C" int stat64(const char* path, struct stat64* status) noexcept {
  using Stat = int (*)(const char*, struct stat64*);
  static const auto real_stat = reinterpret_cast<Stat>(::dlsym(RTLD_NEXT, "stat64"));
  const int result = real_stat(path, status);
  AfterStat& pending = after_stat();
  if (pending.action && path == pending.path) {
    const int error = errno;
    std::exchange(pending.action, {})();
    errno = error;
  }
  return result;
}

namespace {

using testing_support::ScratchFolder;

enum class Kind { file, pipe };

void make(const std::string& path, Kind kind) {
  if (kind == Kind::pipe) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  } else {
    testing_support::write_file(path, "");
  }
}

TEST(OpenForWriting, APathGivenToAnotherFileAsItIsOpenedIsRefusedSayingSo) {
  struct Case {
    const char* name;
    Kind looked_at;
    Kind opened;
    bool replaced;
  };
  const Case cases[] = {
      {"a pipe, then a file", Kind::pipe, Kind::file, true},
      {"a file, then a pipe", Kind::file, Kind::pipe, true},
      {"a pipe, then another pipe", Kind::pipe, Kind::pipe, true},
      {"the same pipe", Kind::pipe, Kind::pipe, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const std::string page = folder / "page.htm";
    make(page, c.looked_at);
    // The change, made beside the path first, so that what takes the path
    // is another file even to its inode; and a reader of a pipe, so that
    // opening it for writing does not wait.
    int reader = -1;
    const auto change = [&] {
      if (c.replaced) {
        const std::string other = folder / "other";
        make(other, c.opened);
        ASSERT_EQ(::rename(other.c_str(), page.c_str()), 0);
      }
      if (c.opened == Kind::pipe) reader = ::open(page.c_str(), O_RDONLY | O_NONBLOCK);
    };
    after_stat() = {page, change};
    errno = 0;  // what earlier calls left: no error
    const report::platform::Opened opened = report::platform::open_for_writing(page);
    EXPECT_FALSE(after_stat().action) << "the path was never looked at";
    if (c.replaced) {
      EXPECT_FALSE(opened.file.is_open());
      EXPECT_EQ(opened.error, report::platform::file_replaced_while_opened);
      EXPECT_EQ(report::platform::error_text(opened.error),
                "The file was replaced as it was opened");
    } else {
      EXPECT_TRUE(opened.file.is_open());
      EXPECT_EQ(opened.error, 0u);
    }
    if (reader >= 0) ::close(reader);
  }
}

}  // namespace
