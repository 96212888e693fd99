// The settled reading of a data file, step by step: a writer made to act at
// each named step of a run's readings (after the first look, mid-reading,
// between the readings, before the last look), in the run itself, so that
// every interleaving is met every time. Whatever the writer does, a page
// published is the page of one whole version of its file: never a mix, never
// an empty page of a file that was never empty, never a user the file as it
// stands hides.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "command_line/options.h"
#include "publish_run.h"
#include "record_builder.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using publish::ReadingStep;
using testing_support::read_file;
using testing_support::write_file;

// More users than one block of a reading holds, so that a change made as
// the reading sees its first record lies ahead of it.
constexpr int user_count = 1200;
constexpr int hidden_user = user_count - 7;

// The user file of one version: the same users, the one at `hidden_user`
// listed in version 0 and hidden in version 1, and every city naming the
// version, so that a page of a mix shows both.
std::string user_file(int version) {
  std::string bytes;
  for (int user = 0; user < user_count; ++user) {
    const bool hidden = version == 1 && user == hidden_user;
    sample::append_record(
        bytes, sample::encode_user({.name = "User " + std::to_string(user),
                                    .location = "Town of version " + std::to_string(version),
                                    .alias = "",
                                    .password = "secret",
                                    .call_count = static_cast<std::uint16_t>(user),
                                    .flags = static_cast<unsigned char>(
                                        hidden ? layout::user::not_in_user_list : 0U)}));
  }
  return bytes;
}

std::string callers_log(int calls) {
  std::string bytes;
  for (int call = 0; call < calls; ++call) {
    sample::append_record(
        bytes, sample::encode_call({"User " + std::to_string(call % user_count), "Somewhere",
                                    sample::pack_date(2026, 12, 1 + call % 28),
                                    sample::pack_time(call % 24, 0, 0),
                                    static_cast<std::uint16_t>(call)}));
  }
  return bytes;
}

// What a writer does to a file at a step.
using Writing = std::function<void(const std::string& file)>;

class SettledReading : public testing::Test {
 protected:
  SettledReading() {
    fs::create_directory(web);
    fs::create_directory(expected_web);
    write_file(users, user_file(0));
    write_file(calls, callers_log(3000));
  }

  // A run of quorix-publish in this process, the writer doing `writing` to
  // `file` the first time the reading of it comes to `step`.
  publish::RunOutcome run(ReadingStep step, const std::string& file, const Writing& writing,
                          const std::string& into) {
    bool done = false;
    const publish::ReadingHook hook = [&](ReadingStep at, const report::platform::Path& path) {
      if (!done && at == step && path == file) {
        done = true;
        writing(file);
      }
    };
    const publish::Options options = publish::parse_arguments(std::vector<std::string>{
        "--settle-time=0", "--now=2027-01-01 12:00:00", users, calls, into});
    return publish::run_publish(options, hook);
  }
  publish::RunOutcome run(ReadingStep step, const std::string& file, const Writing& writing) {
    return run(step, file, writing, web);
  }

  // The pages published from the data files as they stand now.
  void expect_pages_of_the_files_as_they_stand(const publish::RunOutcome& outcome) {
    for (const std::string& said : outcome.said) ADD_FAILURE() << said;
    const publish::RunOutcome settled = run(
        ReadingStep::after_first_look, "", [](const std::string&) {}, expected_web);
    ASSERT_EQ(settled.status, 0);
    for (const char* page : {"user.htm", "callers.htm", "index.htm"}) {
      SCOPED_TRACE(page);
      const std::string published = read_file(web + "/" + page);
      EXPECT_TRUE(published == read_file(expected_web + "/" + page))
          << "a page of another version: " << published.size() << " bytes";
    }
    if (read_file(users) == user_file(1)) {
      EXPECT_EQ(read_file(web + "/user.htm").find("User " + std::to_string(hidden_user) + "<"),
                std::string::npos)
          << "the hidden user shown";
    }
  }

  testing_support::ScratchFolder folder;
  const std::string users = folder / "user.bbs";
  const std::string calls = folder / "callers.bbs";
  const std::string web = folder / "web";
  const std::string expected_web = folder / "expected";
};

// The new version written whole over the old, in place, as the BBS saves it.
void rewrite_in_place(const std::string& file, const std::string& bytes) {
  std::FILE* stream = std::fopen(file.c_str(), "r+b");
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), stream), bytes.size());
  ASSERT_EQ(std::fclose(stream), 0);
}

// The new version written to a file of its own and renamed over the old:
// the old file, still open in the run, is left as it was.
void replace_by_rename(const std::string& file, const std::string& bytes) {
  const std::string next = file + ".next";
  write_file(next, bytes);
  fs::rename(next, file);
}

struct Case {
  const char* what;
  ReadingStep step;
  void (*write)(const std::string& file, const std::string& bytes);
};

const Case cases[] = {
    {"rewritten in place after the first look", ReadingStep::after_first_look, rewrite_in_place},
    {"replaced after the first look", ReadingStep::after_first_look, replace_by_rename},
    {"rewritten in place mid-reading", ReadingStep::mid_reading, rewrite_in_place},
    {"rewritten in place between the readings", ReadingStep::between_readings, rewrite_in_place},
    {"replaced between the readings", ReadingStep::between_readings, replace_by_rename},
    {"rewritten in place before the last look", ReadingStep::before_last_look, rewrite_in_place},
    {"replaced before the last look", ReadingStep::before_last_look, replace_by_rename},
};

// The user file's next version, which hides a user the first shows, written
// at each step: the pages published are those of the new version.
TEST_F(SettledReading, AUserFileChangedAtAnyStepIsPublishedAsItStandsAfter) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(users, user_file(0));
    const auto outcome =
        run(c.step, users, [&](const std::string& file) { c.write(file, user_file(1)); });
    EXPECT_EQ(outcome.status, 0);
    expect_pages_of_the_files_as_they_stand(outcome);
  }
}

#ifndef _WIN32
// The user file's path a link, turned to the next version between the
// readings: the file read is left as it was, and only the file at the path
// tells.
TEST_F(SettledReading, AUserFileWhoseLinkTurnsToTheNextVersionIsPublishedAsItStands) {
  const std::string first = folder / "user-0.bbs";
  const std::string next = folder / "user-1.bbs";
  write_file(first, user_file(0));
  write_file(next, user_file(1));
  fs::remove(users);
  fs::create_symlink(first, users);
  const auto outcome = run(ReadingStep::between_readings, users, [&](const std::string& link) {
    const std::string turned = link + ".turned";
    fs::create_symlink(next, turned);
    fs::rename(turned, link);
  });
  EXPECT_EQ(outcome.status, 0);
  expect_pages_of_the_files_as_they_stand(outcome);
}
#endif

// A backup copied back over a data file, as cp does it: the file cut to
// nothing and written again. A run that first looks at it while it is cut
// publishes no night without calls, and refuses no user file for holding
// no users: it reads the file again.
TEST_F(SettledReading, AFileCaughtCutAsItIsCopiedBackIsReadAgain) {
  for (const std::string* file : {&calls, &users}) {
    SCOPED_TRACE(*file);
    const std::string saved = read_file(*file);
    write_file(*file, "");
    const auto outcome = run(ReadingStep::between_readings, *file,
                             [&](const std::string& cut) { rewrite_in_place(cut, saved); });
    EXPECT_EQ(outcome.status, 0);
    expect_pages_of_the_files_as_they_stand(outcome);
    EXPECT_NE(read_file(web + "/callers.htm").find("User 1199"), std::string::npos);
  }
}

#ifndef _WIN32
// A writer through a shared memory map changes the bytes and leaves both
// times as they were, once its pages were written to before: only the
// bytes read again tell.
TEST_F(SettledReading, AFileChangedThroughAMemoryMapIsReadAgain) {
  const std::string next = user_file(1);
  const int fd = ::open(users.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  void* map = ::mmap(nullptr, next.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(map, MAP_FAILED);
  auto* bytes = static_cast<char*>(map);
  // Every page written to once before the run: their times move now.
  const long page_size = ::sysconf(_SC_PAGESIZE);
  for (std::size_t at = 0; at < next.size(); at += static_cast<std::size_t>(page_size)) {
    volatile char* byte = bytes + at;
    *byte = static_cast<char>(*byte);
  }
  struct stat before {};
  ASSERT_EQ(::fstat(fd, &before), 0);
  bool times_moved = false;
  const auto outcome = run(ReadingStep::between_readings, users, [&](const std::string&) {
    std::copy(next.begin(), next.end(), bytes);
    struct stat after {};
    ASSERT_EQ(::fstat(fd, &after), 0);
    times_moved = after.st_mtim.tv_nsec != before.st_mtim.tv_nsec ||
                  after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
                  after.st_ctim.tv_nsec != before.st_ctim.tv_nsec;
  });
  EXPECT_FALSE(times_moved) << "this file system moves a mapped file's times at every write";
  EXPECT_EQ(outcome.status, 0);
  expect_pages_of_the_files_as_they_stand(outcome);
  ASSERT_EQ(::munmap(map, next.size()), 0);
  ::close(fd);
}
#endif

// A file that changes at every reading keeps its page, said so, within the
// bound, and the pages that need it are kept with the reason.
TEST_F(SettledReading, AFileThatChangesAtEveryReadingKeepsItsPage) {
  write_file(web + "/user.htm", "yesterday's users");
  write_file(web + "/callers.htm", "yesterday's calls");
  int version = 0;
  const publish::ReadingHook hook = [&](ReadingStep at, const report::platform::Path& path) {
    if (at == ReadingStep::between_readings && path == users) {
      version = 1 - version;
      rewrite_in_place(users, user_file(version));
    }
  };
  const publish::Options options =
      publish::parse_arguments(std::vector<std::string>{"--settle-time=0", users, calls, web});
  const auto outcome = publish::run_publish(options, hook);
  EXPECT_EQ(outcome.status, 1);
  ASSERT_EQ(outcome.said.size(), 3U);
  EXPECT_EQ(outcome.said[0], users +
                                 " kept changing: it was never left alone for 0 milliseconds "
                                 "within 0 milliseconds; user.htm kept");
  EXPECT_EQ(outcome.said[1],
            "callers.htm shows only the calls of the users on user.htm, which "
            "was not published (" +
                users +
                " kept changing: it was never left alone for 0 "
                "milliseconds within 0 milliseconds); callers.htm kept");
  EXPECT_EQ(read_file(web + "/user.htm"), "yesterday's users");
  EXPECT_EQ(read_file(web + "/callers.htm"), "yesterday's calls");
}

}  // namespace
