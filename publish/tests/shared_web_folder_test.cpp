// quorix-publish in a web folder other accounts share: whatever has the run
// lock's name is never written, and is replaced when it is not the
// publishing account's own lock file, runs that meet such a one together
// still take turns, and an index.htm that is not ours is left alone, said
// when it is another account's, and never replaced when it appears during
// the run.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "publish_runs.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::ScratchFolder;
using testing_support::write_file;
using namespace publish_runs;  // NOLINT(google-build-using-namespace): the tests' own helpers

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

// What a test needs of the system beyond a POSIX run: root, to be two
// accounts; the shim, loaded only into a program the system starts itself.
bool needs_root() { return ::geteuid() != 0; }
bool without_shim() { return !shim_reaches_the_program(); }

// The name of the account `owner`, or nothing when it has none here.
std::optional<std::string> account_name(uid_t owner) {
  std::vector<char> buffer(std::size_t{16} * 1024);
  passwd account{};
  passwd* found = nullptr;
  if (::getpwuid_r(owner, &account, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return std::nullopt;
  }
  return std::string(account.pw_name);
}

struct stat status_of(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) throw std::runtime_error("lstat " + path);
  return status;
}

// Whether `path` is a lock file fit for the run lock: a regular file of this
// account's, 0600, with one name.
bool is_a_proper_lock_file(const std::string& path) {
  const struct stat status = status_of(path);
  return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & 07777) == 0600 && status.st_nlink == 1;
}

// A file's bytes and what its status says of it, to show it untouched.
std::string bytes_and_mode(const std::string& path) {
  const struct stat status = status_of(path);
  return read_file(path) + "|" + std::to_string(status.st_mode) + "|" +
         std::to_string(status.st_uid);
}

// Checks that the runs the shim traced into `trace` were in the web folder
// one at a time, each out before the next came in; gives how many came in.
int runs_one_at_a_time(const std::string& trace) {
  std::istringstream lines(read_file(trace));
  std::string process;
  std::string step;
  std::string inside;
  int entered = 0;
  while (lines >> process >> step) {
    if (step == "in") {
      EXPECT_EQ(inside, "") << "process " << process << " came in while " << inside
                            << " was in the folder";
      inside = process;
      ++entered;
    } else {
      EXPECT_EQ(step, "out");
      EXPECT_EQ(process, inside);
      inside.clear();
    }
  }
  EXPECT_EQ(inside, "") << "never went out";
  return entered;
}

// The files in `folder`.
int files_in(const std::string& folder) {
  return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class SharedWebFolder : public testing::Test {
 protected:
  SharedWebFolder() {
    // Other accounts reach into it, as into any web folder's parent.
    fs::permissions(folder.path(), fs::perms(0755));
    fs::create_directory(web);
    fs::copy_file(SAMPLE_DATA "/user.bbs", users);
    fs::copy_file(SAMPLE_DATA "/callers.bbs", calls);
    fs::permissions(users, fs::perms(0600));
  }

  void SetUp() override {
    if (testing_support::runs_windows_programs()) {
      GTEST_SKIP() << "the run lock is a file here, and accounts own the files of a folder";
    }
  }

  // A run with the settle time 0 and the `wait` for the lock (none: its own).
  testing_support::ProgramRun publish(std::vector<std::string> environment = {},
                                      testing_support::RunOptions options = {},
                                      const char* lock_wait = nullptr) {
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    if (options.error_file.empty()) options.error_file = errors;
    std::vector<std::string> arguments = {"--settle-time=0", users, calls, web};
    arguments.insert(arguments.begin(), more_options.begin(), more_options.end());
    if (lock_wait != nullptr)
      arguments.insert(arguments.begin(), std::string("--lock-wait=") + lock_wait);
    // Another account runs a copy in the test's folder, which it can reach
    // wherever the build is (a folder only its owner may enter, say).
    if (options.unprivileged && !fs::exists(publisher_copy)) {
      fs::copy_file(publisher, publisher_copy);
      fs::permissions(publisher_copy, fs::perms(0755));
    }
    return testing_support::run_program(options.unprivileged ? publisher_copy : publisher,
                                        arguments, options);
  }

  // The names in the web folder.
  std::vector<std::string> names_in_web() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(web)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The data files and the folders to them readable by `nobody`, for a run
  // as that account.
  void readable_by_nobody() {
    fs::permissions(users, fs::perms(0644));
    fs::permissions(calls, fs::perms(0644));
  }

  std::vector<std::string> more_options;  // given before the files
  ScratchFolder folder;
  std::string web = folder / "web";
  std::string users = folder / "user.bbs";
  std::string calls = folder / "callers.bbs";
  std::string errors = folder / "errors.txt";
  std::string publisher_copy = folder / "quorix-publish";
  std::string lock = web + "/" + run_lock_name;
  const std::vector<std::string> every_page_and_the_lock = {run_lock_name, "callers.htm",
                                                            "index.htm", "user.htm"};
};

// Whatever has the lock's name, the data files are never opened for
// writing: a lock file that is not this account's own, 0600 with one name,
// is neither written, cut nor given another mode, but replaced by a new one,
// and the run publishes.
TEST_F(SharedWebFolder, ALockFileUnfitForTheLockIsReplacedNeverWritten) {
  struct Case {
    const char* what;
    std::function<void()> plant;
    fs::perms users_mode;
    bool needs_root;
  };
  const auto hard_link = [this] { fs::create_hard_link(users, lock); };
  const Case cases[] = {
      {"another name of the user file", hard_link, fs::perms(0640), false},
      {"another name of the user file, 0600 as a lock file is", hard_link, fs::perms(0600), false},
      {"a symbolic link to the user file", [this] { fs::create_symlink(users, lock); },
       fs::perms(0600), false},
      {"a file of this account's left readable by others",
       [this] {
         write_file(lock, "");
         fs::permissions(lock, fs::perms(0644));
       },
       fs::perms(0600), false},
      {"a FIFO",
       [this] {
         if (::mkfifo(lock.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
       },
       fs::perms(0600), false},
      {"a file of another account's",
       [this] {
         write_file(lock, "");
         fs::permissions(lock, fs::perms(0666));
         if (::chown(lock.c_str(), nobody, nogroup) != 0) throw std::runtime_error("chown");
       },
       fs::perms(0600), true},
      {"a file of another account's, 0600 as a lock file is",
       [this] {
         write_file(lock, "");
         fs::permissions(lock, fs::perms(0600));
         if (::chown(lock.c_str(), nobody, nogroup) != 0) throw std::runtime_error("chown");
       },
       fs::perms(0600), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && needs_root()) continue;
    fs::remove_all(web);
    fs::create_directory(web);
    fs::permissions(users, c.users_mode);
    const std::string before = bytes_and_mode(users);
    c.plant();
    const auto run = publish({}, {.time_limit = 20});
    EXPECT_EQ(run.exit_status, 0) << read_file(errors);
    EXPECT_EQ(read_file(errors), "");
    EXPECT_EQ(bytes_and_mode(users), before);
    EXPECT_EQ(status_of(users).st_nlink, 1u);
    EXPECT_TRUE(is_a_proper_lock_file(lock));
    EXPECT_EQ(names_in_web(), every_page_and_the_lock);
  }
}

// A lock file left readable before the first run (by hand, or by an older
// version) can be held by any account that may read the folder, with a
// descriptor opened while it was readable: the run replaces it, and publishes.
TEST_F(SharedWebFolder, AReaderHoldingALockFileLeftReadableHoldsNoRunOff) {
  if (needs_root()) GTEST_SKIP() << "needs root, to be a second account";
  write_file(lock, "");
  fs::permissions(lock, fs::perms(0644));
  int held[2];
  int let_go[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(let_go), 0);
  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    // The reader, as nobody: opens the lock file for reading only, locks it
    // and keeps it until told.
    ::close(held[0]);
    ::close(let_go[1]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0) {
      _exit(2);
    }
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(held[1], "h", 1) != 1) _exit(3);
    // Until the test closes its end.
    char byte = 0;
    _exit(::read(let_go[0], &byte, 1) == 0 ? 0 : 4);
  }
  ::close(held[1]);
  ::close(let_go[0]);
  char byte = 0;
  ASSERT_EQ(::read(held[0], &byte, 1), 1) << "the reader did not lock the file";
  const ino_t readers_file = status_of(lock).st_ino;

  const auto run = publish({}, {}, "0.3");
  ::close(let_go[1]);
  ::close(held[0]);
  int reader_status = 0;
  ASSERT_EQ(::waitpid(reader, &reader_status, 0), reader);
  EXPECT_EQ(reader_status, 0);
  EXPECT_EQ(run.exit_status, 0) << read_file(errors);
  EXPECT_EQ(read_file(errors), "");
  EXPECT_NE(status_of(lock).st_ino, readers_file);
  EXPECT_TRUE(is_a_proper_lock_file(lock));
  EXPECT_EQ(names_in_web(), every_page_and_the_lock);
}

// Runs that meet a lock file unfit for the lock together (each has looked
// at it before any replaces it) still take turns: each publishes or says
// another run holds the lock, and no two are in the folder at once. The
// shim holds each run at its first look until all have looked, and has each
// say when it enters (its first read of a data file, after the lock, then
// staying a while) and leaves (as it lets go of its lock).
TEST_F(SharedWebFolder, RunsMeetingAnUnfitLockFileTogetherTakeTurns) {
  if (without_shim()) GTEST_SKIP() << "the shim is loaded with LD_PRELOAD";
  const struct Case {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"a file of this account's left readable by others",
       [this] {
         write_file(lock, "");
         fs::permissions(lock, fs::perms(0644));
       }},
      {"another name of the user file", [this] { fs::create_hard_link(users, lock); }},
  };
  constexpr int runs = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(web);
    fs::create_directory(web);
    const std::string barrier = folder / "barrier";
    const std::string trace = folder / "trace.txt";
    fs::remove_all(barrier);
    fs::create_directory(barrier);
    fs::remove(trace);
    const std::string users_before = bytes_and_mode(users);
    c.plant();
    std::vector<testing_support::ProgramRun> results(runs);
    std::vector<std::thread> starts;
    starts.reserve(runs);
    for (int run = 0; run < runs; ++run) {
      starts.emplace_back([&, run] {
        results[static_cast<std::size_t>(run)] =
            publish(shimmed({std::string("QUORIX_BARRIER_NAME=") + run_lock_name,
                             "QUORIX_BARRIER_DIR=" + barrier,
                             "QUORIX_BARRIER_COUNT=" + std::to_string(runs),
                             "QUORIX_TRACE_FILE=" + trace, "QUORIX_TRACE_PAUSE_MS=300"}),
                    {.error_file = folder / ("errors" + std::to_string(run) + ".txt")});
      });
    }
    for (auto& start : starts) start.join();
    int published = 0;
    for (int run = 0; run < runs; ++run) {
      const std::string said = read_file(folder / ("errors" + std::to_string(run) + ".txt"));
      const int status = results[static_cast<std::size_t>(run)].exit_status;
      if (status == 0) {
        ++published;
        EXPECT_EQ(said, "");
      } else {
        EXPECT_EQ(status, kept_status);
        EXPECT_NE(said.find("another run has been publishing into " + web), std::string::npos)
            << said;
      }
    }
    EXPECT_GE(published, 1);
    EXPECT_EQ(runs_one_at_a_time(trace), published);
    EXPECT_EQ(bytes_and_mode(users), users_before);
    EXPECT_TRUE(is_a_proper_lock_file(lock));
    EXPECT_EQ(names_in_web(), every_page_and_the_lock);
  }
}

// A run that opened the lock file, and locks it only after the file lost
// its name (removed by hand), starts again, and takes turns with the run
// that made a new one. The shim holds each run as it is about to lock the
// file at the lock's name until both are.
TEST_F(SharedWebFolder, ARunWhoseLockFileLostItsNameStartsAgain) {
  if (without_shim()) GTEST_SKIP() << "the shim is loaded with LD_PRELOAD";
  ASSERT_EQ(publish().exit_status, 0) << read_file(errors);
  const std::string barrier = folder / "barrier";
  const std::string trace = folder / "trace.txt";
  fs::create_directory(barrier);
  const std::vector<std::string> settings =
      shimmed({std::string("QUORIX_BARRIER_NAME=") + run_lock_name, "QUORIX_BARRIER_AT=flock",
               "QUORIX_BARRIER_DIR=" + barrier, "QUORIX_BARRIER_COUNT=2",
               "QUORIX_TRACE_FILE=" + trace, "QUORIX_TRACE_PAUSE_MS=300"});
  testing_support::ProgramRun first;
  std::thread first_run([&] { first = publish(settings, {.error_file = folder / "first.txt"}); });
  for (int wait = 0; wait < 3000 && files_in(barrier) < 1; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fs::remove(lock);
  const auto second = publish(settings);
  first_run.join();
  EXPECT_EQ(first.exit_status, 0) << read_file(folder / "first.txt");
  EXPECT_EQ(second.exit_status, 0) << read_file(errors);
  EXPECT_EQ(runs_one_at_a_time(trace), 2);
  EXPECT_TRUE(is_a_proper_lock_file(lock));
}

// A lock file given another name while a run was about to lock it (any
// account may link a file it cannot read where fs.protected_hardlinks is 0)
// is no longer fit for the lock: the run starts again and replaces it,
// writing nothing into it. The shim holds the run as it is about to lock it
// until the test has linked it.
TEST_F(SharedWebFolder, ALockFileGivenAnotherNameAsItIsLockedIsReplaced) {
  if (without_shim()) GTEST_SKIP() << "the shim is loaded with LD_PRELOAD";
  ASSERT_EQ(publish().exit_status, 0) << read_file(errors);
  const std::string left_by_the_last_run = read_file(lock);
  const std::string barrier = folder / "barrier";
  const std::string elsewhere = folder / "elsewhere";
  fs::create_directory(barrier);
  testing_support::ProgramRun run;
  std::thread running([&] {
    run = publish(
        shimmed({std::string("QUORIX_BARRIER_NAME=") + run_lock_name, "QUORIX_BARRIER_AT=flock",
                 "QUORIX_BARRIER_DIR=" + barrier, "QUORIX_BARRIER_COUNT=2"}));
  });
  for (int wait = 0; wait < 3000 && files_in(barrier) < 1; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fs::create_hard_link(lock, elsewhere);
  write_file(barrier + "/the test", "");
  running.join();
  EXPECT_EQ(run.exit_status, 0) << read_file(errors);
  EXPECT_EQ(read_file(elsewhere), left_by_the_last_run);
  EXPECT_EQ(status_of(elsewhere).st_nlink, 1u);
  EXPECT_TRUE(is_a_proper_lock_file(lock));
}

// The lock file is 0600 whatever the umask: one made where there was none,
// and one put in the place of a file unfit for the lock.
TEST_F(SharedWebFolder, TheLockFileIs0600WhateverTheUmask) {
  for (const mode_t mask : {0U, 077U, 0277U}) {
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(std::to_string(mask) + (replacing ? ", replacing one" : ", none there"));
      fs::remove_all(web);
      fs::create_directory(web);
      if (replacing) {
        write_file(lock, "");
        fs::permissions(lock, fs::perms(0644));
      }
      write_file(errors, "");  // made before the umask
      const mode_t before = ::umask(mask);
      const auto run = publish();
      ::umask(before);
      EXPECT_EQ(run.exit_status, 0) << read_file(errors);
      EXPECT_TRUE(is_a_proper_lock_file(lock));
    }
  }
}

// A run that finds the lock held names the process holding it, as that
// run wrote it into the lock file: one it made, and one an earlier run left.
// The shim keeps the holder in the folder until the test lets it go.
TEST_F(SharedWebFolder, ARunFindingTheLockHeldNamesItsHolder) {
  if (without_shim()) GTEST_SKIP() << "the shim is loaded with LD_PRELOAD";
  for (const bool left_by_an_earlier_run : {false, true}) {
    SCOPED_TRACE(left_by_an_earlier_run ? "left by an earlier run" : "made by the holder");
    fs::remove_all(web);
    fs::create_directory(web);
    if (left_by_an_earlier_run) {
      ASSERT_EQ(publish().exit_status, 0) << read_file(errors);
    }
    const std::string trace = folder / "trace.txt";
    const std::string go = folder / "go";
    fs::remove(trace);
    fs::remove(go);
    testing_support::ProgramRun held;
    std::thread holder([&] {
      held = publish(shimmed({"QUORIX_TRACE_FILE=" + trace, "QUORIX_TRACE_PAUSE_MS=60000",
                              "QUORIX_TRACE_UNTIL=" + go}),
                     {.error_file = folder / "holder-errors.txt"});
    });
    std::string holder_process;
    for (int wait = 0; wait < 3000 && holder_process.empty(); ++wait) {
      std::istringstream(fs::exists(trace) ? read_file(trace) : "") >> holder_process;
      if (holder_process.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto run = publish({}, {}, "0.2");
    write_file(go, "");
    holder.join();
    ASSERT_FALSE(holder_process.empty()) << "the holder never entered the folder";
    EXPECT_EQ(held.exit_status, 0) << read_file(folder / "holder-errors.txt");
    EXPECT_EQ(run.exit_status, kept_status);
    EXPECT_NE(read_file(errors).find("(" + lock + " is held by process " + holder_process + ")"),
              std::string::npos)
        << read_file(errors);
  }
}

// What has the lock's name and cannot be replaced is said, and left as it is.
TEST_F(SharedWebFolder, ALockFileThatCannotBeReplacedIsSaidAndLeft) {
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::vector<std::string> environment;
    bool as_nobody;
    std::string reason;
  };
  const Case cases[] = {
      {"a folder", [this] { fs::create_directory(lock); }, {}, false, "Is a directory"},
      {"a file left readable, where the file system cannot exchange two names",
       [this] {
         write_file(lock, "");
         fs::permissions(lock, fs::perms(0644));
       },
       {"LD_PRELOAD=" FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0",
        "QUORIX_RENAMEAT2_ERROR=EINVAL"},
       false,
       "Not a file of this account's own (0600, with no other name), and this file system cannot "
       "put a new one in its place in one step"},
      {"root's file, in a folder with the sticky bit, publishing as another account",
       [this] {
         readable_by_nobody();
         fs::permissions(web, fs::perms(01777));
         write_file(lock, "");
         fs::permissions(lock, fs::perms(0644));
       },
       {},
       true,
       "A link, or a file of another account, never used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.as_nobody && needs_root()) continue;
    if (!c.environment.empty() && without_shim()) continue;
    fs::remove_all(web);
    fs::create_directory(web);
    c.plant();
    const struct stat before = status_of(lock);
    const auto run = publish(c.environment, {.unprivileged = c.as_nobody});
    EXPECT_EQ(run.exit_status, kept_status);
    const std::string said = read_file(errors);
    EXPECT_NE(said.find("cannot lock web folder " + web + " with " + lock + ": " + c.reason +
                        "; user.htm not published"),
              std::string::npos)
        << said;
    const struct stat after = status_of(lock);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(names_in_web(), std::vector<std::string>{run_lock_name});
  }
}

// An index.htm of any account but this one and root is that account's,
// whatever it is and holds: left as it is, and said, naming what it is and
// whose. The web folder is shared as such folders are: its group may write
// it, and its sticky bit keeps each account's names its own.
TEST_F(SharedWebFolder, AnIndexOfAnotherAccountIsLeftAndSaid) {
  if (needs_root()) GTEST_SKIP() << "needs root, to give files to other accounts";
  const std::optional<std::string> other = account_name(nobody);
  ASSERT_TRUE(other) << "no account 'nobody'";
  const std::string& others_name = *other;
  // An account number with no name here.
  constexpr uid_t nameless = 54321;
  const std::string home = folder / "home-of-the-other";
  fs::create_directory(home);
  write_file(home + "/page.htm", "the other account's page");
  struct Case {
    const char* what;
    std::function<void(const std::string& at)> plant;
    uid_t owner;
    std::string said_as;
  };
  const Case cases[] = {
      {"a file", [](const std::string& at) { write_file(at, "<html>not ours</html>"); }, nobody,
       "a file"},
      {"a copy of a page of ours",
       [](const std::string& at) { write_file(at, "<html>" + our_generator_line + "</html>"); },
       nobody, "a file"},
      {"a symbolic link into its home",
       [&home](const std::string& at) { fs::create_symlink(home + "/page.htm", at); }, nobody,
       "a symbolic link"},
      {"a FIFO",
       [](const std::string& at) {
         if (::mkfifo(at.c_str(), 0666) != 0) throw std::runtime_error("mkfifo");
       },
       nobody, "a FIFO"},
      {"a folder", [](const std::string& at) { fs::create_directory(at); }, nobody, "a folder"},
      {"a file of an account with no name",
       [](const std::string& at) { write_file(at, "<html>not ours</html>"); }, nameless, "a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.owner == nameless && account_name(nameless)) continue;
    fs::remove_all(web);
    fs::create_directory(web);
    ASSERT_EQ(::chown(web.c_str(), 0, nogroup), 0);
    fs::permissions(web, fs::perms(03775));
    const std::string index = web + "/index.htm";
    c.plant(index);
    ASSERT_EQ(::lchown(index.c_str(), c.owner, nogroup), 0);
    const struct stat before = status_of(index);
    const auto run = publish({}, {.time_limit = 20});
    EXPECT_EQ(run.exit_status, kept_status);
    std::string said = "quorix-publish: " + index;
    said += " is " + c.said_as;
    said += c.owner == nameless ? " of uid " + std::to_string(nameless)
                                : " of account '" + others_name + "'";
    said += ", not of this account or root: left as it is; index.htm not published\n";
    EXPECT_EQ(read_file(errors), said);
    const struct stat after = status_of(index);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(read_file(home + "/page.htm"), "the other account's page");
    // The listings are published as ever.
    EXPECT_EQ(names_in_web(), every_page_and_the_lock);
  }

  // Said as that account's also when a listing is kept, not as a front page
  // of ours kept with it.
  fs::remove_all(web);
  fs::create_directory(web);
  write_file(web + "/index.htm", "<html>not ours</html>");
  ASSERT_EQ(::chown((web + "/index.htm").c_str(), nobody, nogroup), 0);
  fs::remove(users);
  const auto run = publish();
  EXPECT_EQ(run.exit_status, kept_status);
  const std::string said = read_file(errors);
  EXPECT_NE(said.find(web + "/index.htm is a file of account '" + others_name + "'"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("index.htm kept"), std::string::npos) << said;
}

// An index.htm of the publishing account's or root's that is not ours is the
// operator's own, a link included: left alone, and nothing said.
TEST_F(SharedWebFolder, TheOperatorsOwnIndexIsLeftAloneSilently) {
  const std::string site = folder / "site.htm";
  write_file(site, "the operator's site");
  struct Case {
    const char* what;
    bool as_nobody;  // the run is nobody's, and root's files are still the operator's
    bool link;
    uid_t owner;
  };
  const Case cases[] = {
      {"this account's file", false, false, ::geteuid()},
      {"this account's link", false, true, ::geteuid()},
      {"root's file, another account publishing", true, false, 0},
      {"root's link, another account publishing", true, true, 0},
      {"the publishing account's own link, not root's", true, true, nobody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.as_nobody && needs_root()) continue;
    fs::remove_all(web);
    fs::create_directory(web);
    const std::string index = web + "/index.htm";
    if (c.link) {
      fs::create_symlink(site, index);
    } else {
      write_file(index, "<html>the operator's own</html>");
    }
    if (c.as_nobody) {
      readable_by_nobody();
      ASSERT_EQ(::chown(web.c_str(), nobody, nogroup), 0);
      ASSERT_EQ(::lchown(index.c_str(), c.owner, nogroup), 0);
    }
    const struct stat before = status_of(index);
    const auto run = publish({}, {.unprivileged = c.as_nobody});
    EXPECT_EQ(run.exit_status, 0) << read_file(errors);
    EXPECT_EQ(read_file(errors), "");
    EXPECT_EQ(status_of(index).st_ino, before.st_ino);
    EXPECT_EQ(read_file(index), c.link ? "the operator's site" : "<html>the operator's own</html>");
    EXPECT_EQ(names_in_web(), every_page_and_the_lock);
  }
}

// An index.htm the operator puts up while a run makes the front page, after
// the run looked, is never replaced: where there was none (the rename takes
// no name that is taken, also where the file system has no such rename and
// the page gets its name as a second name of its file), and over ours (the
// name is looked at again, after the page was made to last). The shim puts
// it there at those moments.
TEST_F(SharedWebFolder, AnIndexPutUpDuringTheRunIsNeverReplaced) {
  if (without_shim()) GTEST_SKIP() << "the shim is loaded with LD_PRELOAD";
  const std::string operators = "<html>the operator's, put up during the run</html>";
  const std::string ours_from_yesterday = "<html>" + our_generator_line + "yesterday's</html>";
  struct Case {
    const char* what;
    std::optional<std::string> before;  // nothing: no index.htm
    std::vector<std::string> shim;
    bool replaced;
  };
  const Case cases[] = {
      {"none, put up as the page is renamed", std::nullopt, {"QUORIX_PLANT_AT=rename"}, false},
      {"none, put up as the page is linked, the file system having no such rename",
       std::nullopt,
       {"QUORIX_PLANT_AT=rename", "QUORIX_RENAMEAT2_ERROR=EINVAL"},
       false},
      {"none, put up as the page is made to last", std::nullopt, {"QUORIX_PLANT_AT=fsync"}, false},
      {"ours, replaced by the operator's as the page is made to last",
       ours_from_yesterday,
       {"QUORIX_PLANT_AT=fsync"},
       false},
      {"none, nothing put up, the file system having no such rename",
       std::nullopt,
       {"QUORIX_RENAMEAT2_ERROR=EINVAL"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(web);
    fs::create_directory(web);
    const std::string index = web + "/index.htm";
    if (c.before) write_file(index, *c.before);
    std::vector<std::string> settings = c.shim;
    settings.insert(settings.end(),
                    {"QUORIX_PLANT_NAME=index.htm", "QUORIX_PLANT_TEXT=" + operators});
    const auto run = publish(shimmed(settings));
    EXPECT_EQ(run.exit_status, 0) << read_file(errors);
    EXPECT_EQ(read_file(errors), "");
    if (c.replaced) {
      EXPECT_NE(read_file(index).find(our_generator_line), std::string::npos);
    } else {
      EXPECT_EQ(read_file(index), operators);
    }
    // No new page left behind.
    EXPECT_EQ(names_in_web(), every_page_and_the_lock);
  }
}

// What of the BBS's system folder this account cannot reach is said, and
// the pages published all the same: a folder it may list but not search is
// no board with nobody on line, nor a node's file it may not read one gone.
TEST_F(SharedWebFolder, NodeFilesThisAccountCannotReachAreSaid) {
  if (needs_root()) GTEST_SKIP() << "needs root, to run as another account";
  readable_by_nobody();
  fs::permissions(web, fs::perms(0777));
  const std::string system = folder / "system";
  more_options = {"--system-folder", system};
  struct Case {
    const char* what;
    fs::perms folder_mode;
    fs::perms file_mode;
    std::string said;
    const char* on_line;  // what the front page says of it
  };
  const Case cases[] = {
      {"a folder it may list, not search", fs::perms(0644), fs::perms(0644),
       "cannot open the system folder " + system +
           ": Permission denied; the front page says nothing of the nodes",
       nullptr},
      {"a node's file it may not read", fs::perms(0755), fs::perms(0600),
       "cannot open " + system + "/active01.bbs: Permission denied; " +
           "node 1 left out of who is on line",
       "Nobody is on line."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (fs::exists(system)) fs::permissions(system, fs::perms(0755));
    fs::remove_all(system);
    fs::create_directory(system);
    write_file(system + "/active01.bbs", "");
    fs::permissions(system + "/active01.bbs", c.file_mode);
    fs::permissions(system, c.folder_mode);
    const auto run = publish({}, {.unprivileged = true});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(errors), "quorix-publish: " + c.said + "\n");
    const std::string front_page = read_file(web + "/index.htm");
    if (c.on_line == nullptr) {
      EXPECT_EQ(front_page.find("On line now"), std::string::npos);
    } else {
      EXPECT_NE(front_page.find(c.on_line), std::string::npos);
    }
  }
}

}  // namespace
