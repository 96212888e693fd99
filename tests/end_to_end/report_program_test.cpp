// Runs the built ROSTRIX and CALTRIX and checks each page byte for byte, the
// console bytes and the exit status: good runs, refusals, and file systems
// that fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "record_builder.h"
#include "test_support.h"

namespace {

using sample::pack_date;
using sample::pack_time;
using testing_support::mask_stamp;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::ScratchFolder;
using testing_support::write_file;

constexpr int failed_status = 255;  // -1 as a POSIX shell sees it

// Markup, line ends, CP437 letters, fields filling their width, odd stamps,
// an all-zero record and a trailing part-record, in the layout `records`.
template <const layout::Layout& records = layout::user::packed>
std::string hostile_user_file() {
  std::string bytes;
  sample::append_record(bytes, sample::encode_user<records>(
                                   {"Mark Hollis", "Portland, OR", "<b>Sysop</b>", "trustno1", 4711,
                                    pack_date(2026, 12, 12), pack_date(1991, 3, 4), 100}));
  sample::append_record(
      bytes, sample::encode_user<records>(
                 {"Bartholomew A Fitzwilliam-Montgomery", "Line one\nLine two", "Tom & Jerry",
                  "hunter2", 65535, pack_date(2000, 1, 15), static_cast<std::uint16_t>(13 << 5), 0},
                 0xEE));
  sample::append_record(
      bytes, sample::encode_user<records>({"Ren\x82"
                                           "e Lef\x8A"
                                           "bvre",
                                           "Montr\x82"
                                           "al\r\nQC",
                                           std::string(21, 'A'), "cheese", 1, 0xFFFF, 0, 1},
                                          '>'));
  sample::append_record(bytes, sample::RecordBytes<records>{});
  bytes += std::string(records.record_size - 1, '<');
  return bytes;
}

std::string hostile_callers_log() {
  std::string bytes;
  sample::append_record(bytes,
                        sample::encode_call({"Mark Hollis", "Portland, OR", pack_date(1998, 6, 11),
                                             pack_time(13, 55, 54), 4711}));
  sample::append_record(
      bytes, sample::encode_call(
                 {"<script>alert('x')</script>&", "Up\nDown", 0xFFFF, 0xFFFF, 65535}, 0xEE));
  sample::append_record(bytes, sample::encode_call({"Bartholomew A Fitzwilliam-Montgomery",
                                                    "J\x81rgen's place, K\x94ln\r\nGermany!!!!!!!",
                                                    pack_date(2000, 1, 15), pack_time(0, 0, 1), 1},
                                                   '<'));
  sample::append_record(bytes, sample::CallerBytes{});
  bytes += std::string(127, '>');
  return bytes;
}

std::string many_users() {
  std::string bytes;
  for (int i = 0; i < 500; ++i) sample::append_record(bytes, sample::encode_user({"User"}));
  return bytes;
}

std::string many_calls() {
  std::string bytes;
  for (int i = 0; i < 500; ++i) sample::append_record(bytes, sample::encode_call({"Caller"}));
  return bytes;
}

// What tells the two programs apart, as seen from outside.
struct Program {
  const char* name;
  std::string path;
  std::string (*fixture)();        // a hostile data file
  std::string (*large_fixture)();  // a page of several buffers' worth
  std::size_t record_size;         // bytes in each record of the data file
  const char* expected_page;       // golden page made from `fixture`, stamp masked
  std::string opening;             // console before anything can go wrong
  std::string usage;
  std::string cannot_open;
  std::string names_data_file;
  std::string done;              // console after a good run
  std::string page_not_written;  // console when the page did not reach the file
  std::string data_not_read;     // console when the data file failed to read
};

// Names the program in test output instead of dumping its bytes.
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

const Program rostrix{
    "ROSTRIX",
    testing_support::program_path("ROSTRIX_PROGRAM", ROSTRIX_BUILT),
    hostile_user_file<>,
    many_users,
    layout::user::packed.record_size,
    "user_listing.htm",
    "ROSTRIX 2.0.1 - Maximus User Report in HTML format\r\n"
    "Part of the QUORIX 1.0 report tools for Maximus BBS\r\n\r\n",
    "Usage: ROSTRIX path\\user.bbs path\\user.htm\r\n\r\n",
    "Can't open user file\r\n\r\n",
    "Output file is the user file; nothing written\r\n\r\n",
    "",
    "",
    "",
};

const Program caltrix{
    "CALTRIX",
    testing_support::program_path("CALTRIX_PROGRAM", CALTRIX_BUILT),
    hostile_callers_log,
    many_calls,
    layout::caller::record_size,
    "callers_log.htm",
    "CALTRIX 2.0 - HTML Generation of Callers.BBS\r\n"
    "Part of the QUORIX 1.0 report tools for Maximus BBS\r\n",
    "Usage: CALTRIX path\\callers.bbs path\\outstream.html\r\n",
    "Can't open callers.bbs\r\n\r\n",
    "Output file is callers.bbs; nothing written\r\n\r\n",
    "Done\r\n\r\n",
    "Can't write output file\r\n\r\n",
    "Can't read callers.bbs\r\n\r\n",
};

const std::string cannot_create = "Can't create output file\r\n\r\n";
const std::string not_a_page = "Output file is not a web page; nothing written\r\n\r\n";

std::string expected_page(const Program& program) {
  return read_file(std::string(EXPECTED_PAGES) + "/" + program.expected_page);
}

// The expected page with only its first `rows` rows after the header row:
// what a data file that ends (or fails) after that many records gives.
std::string expected_page_with_rows(const Program& program, int rows) {
  std::string page = expected_page(program);
  const std::string row_end = "</tr>\r\n";
  std::size_t kept = page.find(row_end) + row_end.size();  // the header row
  for (int row = 0; row < rows; ++row) kept = page.find(row_end, kept) + row_end.size();
  return page.erase(kept, page.find("</table>") - kept);
}

// Every stamp the local clock could have given between `from` and `to`.
std::vector<std::string> stamps_between(std::time_t from, std::time_t to) {
  std::vector<std::string> stamps;
  for (std::time_t t = from; t <= to; ++t) {
    char text[32];
    std::tm local{};
    localtime_r(&t, &local);
    (void)std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", local.tm_mon + 1,
                        local.tm_mday, local.tm_year % 100, local.tm_hour, local.tm_min,
                        local.tm_sec);
    stamps.emplace_back(text);
  }
  return stamps;
}

// A terminal device, with the test at its other end. Raw, so that bytes
// pass through it unchanged.
class Terminal {
 public:
  Terminal() : other_end_(::posix_openpt(O_RDWR | O_NOCTTY)) {
    std::array<char, 64> name{};
    if (other_end_ < 0 || ::grantpt(other_end_) != 0 || ::unlockpt(other_end_) != 0 ||
        ::ptsname_r(other_end_, name.data(), name.size()) != 0) {
      throw std::runtime_error("cannot open a terminal");
    }
    device_ = name.data();
    device_end_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    if (device_end_ < 0 || ::tcgetattr(device_end_, &settings) != 0) {
      throw std::runtime_error("cannot open " + device_);
    }
    ::cfmakeraw(&settings);
    if (::tcsetattr(device_end_, TCSANOW, &settings) != 0) {
      throw std::runtime_error("cannot set " + device_ + " raw");
    }
  }
  ~Terminal() {
    if (device_end_ >= 0) ::close(device_end_);
    ::close(other_end_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  Terminal(Terminal&&) = delete;
  Terminal& operator=(Terminal&&) = delete;

  const std::string& device() const { return device_; }

  // Writes to the device, as another program would.
  bool write(const std::string& bytes) const {
    return ::write(device_end_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  // What the device was given, waiting up to ten seconds for `size` bytes.
  std::string received(std::size_t size) const {
    std::string bytes;
    std::array<char, 4096> chunk{};
    pollfd ready{other_end_, POLLIN, 0};
    while (bytes.size() < size && ::poll(&ready, 1, 10000) > 0) {
      const ssize_t got = ::read(other_end_, chunk.data(), chunk.size());
      if (got <= 0) break;
      bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    return bytes;
  }

 private:
  int other_end_;
  int device_end_ = -1;
  std::string device_;
};

class ReportProgram : public testing::TestWithParam<Program> {
 protected:
  const Program& program = GetParam();
  ScratchFolder folder;
  std::string data_path = folder / "data.bbs";
  std::string page_path = folder / "page.htm";
};

TEST_P(ReportProgram, WritesTheWholePage) {
  write_file(data_path, program.fixture());
  const std::time_t before = std::time(nullptr);
  const auto run = run_program(program.path, {data_path, page_path});
  const std::time_t after = std::time(nullptr);

  EXPECT_EQ(run.console, program.opening + program.done);
  EXPECT_EQ(run.exit_status, 0);
  const std::string page = read_file(page_path);
  EXPECT_EQ(mask_stamp(page), expected_page(program));
  // The stamp is one reading of the local clock, taken during the run.
  const auto stamps = stamps_between(before, after);
  EXPECT_NE(std::find(stamps.begin(), stamps.end(), testing_support::stamp_of(page)), stamps.end())
      << testing_support::stamp_of(page);
  EXPECT_EQ(read_file(data_path), program.fixture());
}

TEST_P(ReportProgram, EmptyDataFileGivesAHeaderOnlyTable) {
  write_file(data_path, "");
  const auto run = run_program(program.path, {data_path, page_path});
  EXPECT_EQ(run.console, program.opening + program.done);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(mask_stamp(read_file(page_path)), expected_page_with_rows(program, 0));
}

TEST_P(ReportProgram, WrongArgumentCountShowsUsageAndTouchesNothing) {
  write_file(data_path, program.fixture());
  write_file(page_path, "old page");
  const std::vector<std::vector<std::string>> argument_lists = {
      {},
      {data_path},
      {data_path, page_path, "extra"},
  };
  for (const auto& arguments : argument_lists) {
    SCOPED_TRACE(arguments.size());
    const auto run = run_program(program.path, arguments);
    EXPECT_EQ(run.console, program.opening + program.usage);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(page_path), "old page");
  }
}

TEST_P(ReportProgram, RefusalsLeaveBothFilesAsTheyWere) {
  const std::string data = program.fixture();
  write_file(data_path, data);
  write_file(page_path, "old page");
  std::filesystem::create_directory(folder / "folder");
  std::filesystem::create_hard_link(data_path, folder / "hard.bbs");
  std::filesystem::create_symlink(data_path, folder / "soft.bbs");
  std::filesystem::create_symlink(folder / "soft.bbs", folder / "softer.bbs");

  struct Case {
    std::string data_file;
    std::string report;
    std::string console;
    const char* why;
  };
  const Case cases[] = {
      {folder / "missing.bbs", page_path, program.cannot_open, "no data file"},
      {folder / "folder", page_path, program.cannot_open, "data file is a folder"},
      {"", page_path, program.cannot_open, "empty data file path"},
      {data_path, folder / "missing/page.htm", cannot_create, "report folder missing"},
      {data_path, folder / "folder", cannot_create, "report path is a folder"},
      {data_path, "", cannot_create, "empty report path"},
      {data_path, data_path, program.names_data_file, "same path"},
      {data_path, "./data.bbs", program.names_data_file, "relative path"},
      {data_path, folder / "folder/../data.bbs", program.names_data_file, "path with .."},
      {data_path, folder / "hard.bbs", program.names_data_file, "hard link"},
      {data_path, folder / "soft.bbs", program.names_data_file, "symbolic link"},
      {folder / "softer.bbs", folder / "hard.bbs", program.names_data_file, "link to a link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto run = run_program(program.path, {c.data_file, c.report}, {folder.path().string()});
    EXPECT_EQ(run.console, program.opening + c.console);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(data_path), data);
    EXPECT_EQ(read_file(page_path), "old page");
  }
}

// A path ending in ".bbs" names one of the BBS's own files, which no page
// may replace: not even an empty callers log, which holds no NUL to tell it.
TEST_P(ReportProgram, APagePathOfTheBbsIsNeverCreatedOrCut) {
  const std::string data = program.fixture();
  write_file(data_path, data);
  struct Case {
    std::string page;
    const char* content;  // nullptr: no such file
  };
  std::vector<Case> cases = {
      {folder / "callers.bbs", ""},
      {folder / "USER.BBS", "text only"},
      {folder / "lastus01.Bbs", nullptr},
  };
  // Windows drops the dots and spaces at the end of a name.
  if (testing_support::runs_windows_programs()) {
    cases.push_back({folder / "callers.bbs. .", ""});
  } else {
    // A link with a page's name to an empty callers log.
    write_file(folder / "empty.bbs", "");
    std::filesystem::create_symlink(folder / "empty.bbs", folder / "linked.htm");
    cases.push_back({folder / "linked.htm", nullptr});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    if (!std::filesystem::is_symlink(c.page)) std::filesystem::remove(c.page);
    if (c.content != nullptr) write_file(c.page, c.content);
    const auto run = run_program(program.path, {data_path, c.page});
    EXPECT_EQ(run.console, program.opening + not_a_page);
    EXPECT_EQ(run.exit_status, 0);
    if (c.content != nullptr) {
      EXPECT_EQ(read_file(c.page), c.content);
    } else {
      EXPECT_FALSE(std::filesystem::exists(c.page) && !std::filesystem::is_symlink(c.page));
    }
    EXPECT_EQ(read_file(data_path), data);
  }
  if (!testing_support::runs_windows_programs()) {
    EXPECT_EQ(read_file(folder / "empty.bbs"), "");
  }
}

// A data file of another name that holds no NUL byte (text alone) passes
// every look at the page's name and start: it is kept by being the same file.
TEST_P(ReportProgram, ADataFileOfAnyNameIsNeverThePage) {
  const std::string users = folder / "users.dat";
  const std::string data(920, 'u');
  write_file(users, data);
  std::filesystem::create_directory(folder / "hard");
  std::filesystem::create_hard_link(users, folder / "hard/page.htm");
  std::filesystem::create_directory(folder / "soft");
  std::filesystem::create_symlink(users, folder / "soft/page.htm");

  struct Case {
    std::string report;
    const char* why;
  };
  const Case cases[] = {
      {users, "same path"},
      {"users.dat", "relative path"},
      {folder / "hard/page.htm", "hard link"},
      {folder / "soft/page.htm", "symbolic link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto run = run_program(program.path, {users, c.report}, {folder.path().string()});
    EXPECT_EQ(run.console, program.opening + program.names_data_file);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(users), data);
  }
}

TEST_P(ReportProgram, APageThatDidNotReachTheFileWholeFails) {
  const std::string data = program.large_fixture();
  write_file(data_path, data);

  // The disk is full from the first byte.
  auto run = run_program(program.path, {data_path, "/dev/full"});
  EXPECT_EQ(run.console, program.opening + program.page_not_written);
  EXPECT_EQ(run.exit_status, failed_status);

  // The file may grow to 20000 bytes only: writes fail part way through, as
  // failed writes, not by the signal the system sends.
  if (testing_support::runs_windows_programs()) return;  // a Unix limit: it would stop wine
  run = run_program(program.path, {data_path, page_path}, {.file_size_limit = 20000});
  EXPECT_EQ(run.console, program.opening + program.page_not_written);
  EXPECT_EQ(run.exit_status, failed_status);
  EXPECT_LE(read_file(page_path).size(), 20000u);
  EXPECT_EQ(read_file(data_path), data);
}

TEST_P(ReportProgram, SwappedArgumentsLeaveTheDataFileAlone) {
  const std::string data = program.fixture();
  write_file(data_path, data);
  write_file(page_path, "<html>old page</html>\n");
  // Page and data file named the wrong way round: the "page" holds NUL bytes.
  auto run = run_program(program.path, {page_path, data_path});
  EXPECT_EQ(run.console, program.opening + not_a_page);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(read_file(data_path), data);
  EXPECT_EQ(read_file(page_path), "<html>old page</html>\n");

  // Only the start is looked at; an empty file and text are pages to replace.
  struct Case {
    std::string old_content;
    std::string console;
    const char* why;
  };
  const Case cases[] = {
      {std::string(1, '\0'), not_a_page, "a NUL as the first byte"},
      {std::string(4095, 'x') + '\0', not_a_page, "a NUL as the last byte looked at"},
      {std::string(4096, 'x') + '\0', program.done, "a NUL past the first block"},
      {"", program.done, "an empty file"},
      {"\xFF\xFE<\x81\x82 \r\n\x1A", program.done, "text of any code page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    write_file(folder / "old.htm", c.old_content);
    run = run_program(program.path, {data_path, folder / "old.htm"});
    EXPECT_EQ(run.console, program.opening + c.console);
    EXPECT_EQ(run.exit_status, 0);
    if (c.console == not_a_page) {
      EXPECT_EQ(read_file(folder / "old.htm"), c.old_content);
    } else {
      EXPECT_EQ(mask_stamp(read_file(folder / "old.htm")), expected_page(program));
    }
  }
}

TEST_P(ReportProgram, SwappedArgumentsLeaveTheDataFileAloneWhenNoFileIsLeft) {
  if (testing_support::runs_windows_programs()) {
    GTEST_SKIP() << "a descriptor limit is a Unix limit: it would stop wine";
  }
  // Enough descriptors for the data file and the page, and not one more: the
  // start of the file is looked at through the page's own handle.
  const std::string data = program.fixture();
  write_file(data_path, data);
  write_file(page_path, "<html>old page</html>\n");
  auto run = run_program(program.path, {page_path, data_path}, {.more_files = 2});
  EXPECT_EQ(run.console, program.opening + not_a_page);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(read_file(data_path), data);
  EXPECT_EQ(read_file(page_path), "<html>old page</html>\n");

  run = run_program(program.path, {data_path, page_path}, {.more_files = 2});
  EXPECT_EQ(run.console, program.opening + program.done);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(mask_stamp(read_file(page_path)), expected_page(program));
}

TEST_P(ReportProgram, AFileSystemWithoutLocksStillGetsItsPage) {
  if (std::getenv("PROGRAM_RUNNER") != nullptr) {
    GTEST_SKIP() << "lock errors are injected with LD_PRELOAD, which reaches only a program the "
                    "system starts itself";
  }
  // An NFS mount without its lock daemon, and the like: the lock serves only
  // to keep runs apart, so the page is written without it. Any other lock
  // failure refuses before anything is cut.
  struct Case {
    const char* error;
    bool written;
  };
  const Case cases[] = {{"ENOLCK", true}, {"EOPNOTSUPP", true}, {"ENOSYS", true}, {"EIO", false}};
  write_file(data_path, program.fixture());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    for (const bool page_exists : {false, true}) {
      std::filesystem::remove(page_path);
      if (page_exists) write_file(page_path, "old page");
      const auto run = run_program(
          program.path, {data_path, page_path},
          {.environment = {"LD_PRELOAD=" FAULT_SHIM, std::string("QUORIX_FLOCK_ERROR=") + c.error,
                           "ASAN_OPTIONS=verify_asan_link_order=0"}});
      EXPECT_EQ(run.console, program.opening + (c.written ? program.done : cannot_create));
      EXPECT_EQ(run.exit_status, 0);
      if (c.written) {
        EXPECT_EQ(mask_stamp(read_file(page_path)), expected_page(program));
      } else if (page_exists) {
        EXPECT_EQ(read_file(page_path), "old page");
      }
    }
  }
}

TEST_P(ReportProgram, APageNamedAsStandardErrorIsWrittenThroughIt) {
  if (testing_support::runs_windows_programs()) {
    GTEST_SKIP() << "wine cannot name the file behind a standard handle made from a Unix "
                    "descriptor, so it cannot be matched with the page";
  }
  write_file(data_path, program.fixture());
  const std::string log = folder / "errors.log";
  for (const std::string& page : {log, std::string("/dev/stderr")}) {
    SCOPED_TRACE(page);
    for (const bool appends : {false, true}) {
      write_file(log, "an earlier run\r\n");
      const auto run = run_program(program.path, {data_path, page},
                                   {.error_file = log, .error_appends = appends});
      EXPECT_EQ(run.console, program.opening + program.done);
      EXPECT_EQ(run.exit_status, 0);
      EXPECT_EQ(mask_stamp(read_file(log)),
                (appends ? "an earlier run\r\n" : "") + expected_page(program));
    }
  }
}

TEST_P(ReportProgram, ARunThroughStandardOutputAndARunByNameTakeTurns) {
  if (testing_support::runs_windows_programs()) {
    GTEST_SKIP() << "wine cannot name the file behind a standard handle made from a Unix "
                    "descriptor, so it cannot be matched with the page";
  }
  // One run appends its console and page to the file (>>) while another
  // writes the same file by name: each page stays whole. The console text
  // of the appending run, written before it takes the lock, may land beside
  // a page, or be overwritten by it in whole or in part.
  std::string data;
  for (int i = 0; i < 20; ++i) data += program.large_fixture();
  write_file(data_path, data);
  ASSERT_EQ(run_program(program.path, {data_path, folder / "alone.htm"}).exit_status, 0);
  const std::string whole = mask_stamp(read_file(folder / "alone.htm"));
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    write_file(page_path, "");
    testing_support::ProgramRun appending, by_name;
    std::thread first([&] {
      appending = run_program(program.path, {data_path, page_path},
                              {.console_file = page_path, .console_appends = true});
    });
    std::thread second([&] { by_name = run_program(program.path, {data_path, page_path}); });
    first.join();
    second.join();
    EXPECT_EQ(appending.exit_status, 0);
    EXPECT_EQ(by_name.exit_status, 0);
    // Console text may be cut by a page written over it; a page never is.
    const std::string content = mask_stamp(read_file(page_path));
    std::size_t pages = 0;
    for (auto at = content.find("<html>"); at != std::string::npos;
         at = content.find("<html>", at + 1)) {
      ++pages;
      EXPECT_EQ(content.compare(at, whole.size(), whole), 0) << "the page at byte " << at;
    }
    EXPECT_GE(pages, 1u);
    std::size_t ends = 0;
    for (auto at = content.find("</html>"); at != std::string::npos;
         at = content.find("</html>", at + 1)) {
      ++ends;
    }
    EXPECT_EQ(ends, pages) << "the end of a page that was written over";
  }
}

TEST_P(ReportProgram, APageNamedAsStandardOutputFollowsTheConsole) {
  if (testing_support::runs_windows_programs()) {
    GTEST_SKIP() << "wine cannot name the file behind a standard handle made from a Unix "
                    "descriptor, so it cannot be matched with the page";
  }
  write_file(data_path, program.fixture());
  const std::string log = folder / "run.log";
  for (const std::string& page : {log, std::string("/dev/stdout")}) {
    SCOPED_TRACE(page);
    // Standard output replacing the file (>), then adding to it (>>).
    write_file(log, "an earlier run\r\n");
    auto run = run_program(program.path, {data_path, page}, {.console_file = log});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(mask_stamp(read_file(log)), program.opening + expected_page(program) + program.done);

    run = run_program(program.path, {data_path, page},
                      {.console_file = log, .console_appends = true});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(mask_stamp(read_file(log)), program.opening + expected_page(program) + program.done +
                                              program.opening + expected_page(program) +
                                              program.done);
  }
}

TEST_P(ReportProgram, WithStandardOutputClosedThePageIsStillWritten) {
  if (testing_support::runs_windows_programs()) {
    GTEST_SKIP() << "descriptors closed before wine starts are wine's, not the program's";
  }
  // The page is then given descriptor 1: it is not taken for standard output.
  write_file(data_path, program.fixture());
  const auto run = run_program(program.path, {data_path, page_path}, {.console_closed = true});
  EXPECT_EQ(run.console, "");
  // CALTRIX ends with -1: standard output refused "Done".
  EXPECT_EQ(run.exit_status, program.done.empty() ? 0 : failed_status);
  EXPECT_EQ(mask_stamp(read_file(page_path)), expected_page(program));
}

TEST_P(ReportProgram, APipeWhoseReaderQuitsIsAFailedWrite) {
  if (testing_support::runs_windows_programs()) {
    GTEST_SKIP() << "wine opens a Unix FIFO for reading and writing, so the program is a reader "
                    "of its own page and waits; Windows has no such pipe";
  }
  write_file(data_path, program.large_fixture());
  ASSERT_EQ(::mkfifo(page_path.c_str(), 0600), 0);
  std::thread reader([&] {
    const int fd = ::open(page_path.c_str(), O_RDONLY);
    char first[100];
    if (::read(fd, first, sizeof first) < 0) ADD_FAILURE() << "cannot read the page pipe";
    ::close(fd);
  });
  const auto run = run_program(program.path, {data_path, page_path});
  reader.join();
  EXPECT_EQ(run.console, program.opening + program.page_not_written);
  EXPECT_EQ(run.exit_status, failed_status);
}

TEST_P(ReportProgram, StopsReadingOnceThePageHasFailed) {
  if (testing_support::runs_windows_programs()) {
    GTEST_SKIP() << "an endless data file (/dev/zero) is a Unix device";
  }
  // An endless data file and a full disk: the run must still end.
  const auto run = run_program(program.path, {"/dev/zero", "/dev/full"}, {.time_limit = 60});
  EXPECT_EQ(run.console, program.opening + program.page_not_written);
  EXPECT_EQ(run.exit_status, failed_status);
}

TEST_P(ReportProgram, TwoRunsOnOnePageTakeTurns) {
  // Two runs at once on one page (overlapping nightly jobs): one waits for
  // the other, so the page is whole, and is the page of one of them.
  const std::string big_data = folder / "big.bbs";
  std::string big;
  for (int i = 0; i < 40; ++i) big += program.large_fixture();
  write_file(big_data, big);
  write_file(data_path, program.fixture());
  write_file(page_path, "old page");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    testing_support::ProgramRun first, second;
    std::thread big_run([&] { first = run_program(program.path, {big_data, page_path}); });
    std::thread small_run([&] { second = run_program(program.path, {data_path, page_path}); });
    big_run.join();
    small_run.join();
    EXPECT_EQ(first.exit_status, 0);
    EXPECT_EQ(second.exit_status, 0);
    const std::string page = mask_stamp(read_file(page_path));
    const std::string small_page = expected_page(program);
    if (page != small_page) {
      // The big page: the frame and header of the small one around its rows.
      const std::size_t header_end = small_page.find("</tr>");
      EXPECT_EQ(page.substr(0, header_end), small_page.substr(0, header_end));
      EXPECT_TRUE(page.ends_with(small_page.substr(small_page.find("</table>"))));
      EXPECT_EQ(page.find('\0'), std::string::npos);
      EXPECT_EQ(page.find("</html>"), page.size() - 9);
    }
  }
}

TEST_P(ReportProgram, AReadErrorPartWayFailsTheRun) {
  if (std::getenv("PROGRAM_RUNNER") != nullptr) {
    GTEST_SKIP() << "read errors are injected with LD_PRELOAD, which reaches only a program the "
                    "system starts itself";
  }
  // The disk fails after the first two records.
  const std::string data = program.fixture();
  write_file(data_path, data);
  const auto run = run_program(
      program.path, {data_path, page_path},
      {.environment = {"LD_PRELOAD=" FAULT_SHIM,
                       "QUORIX_READ_ERROR_AFTER=" + std::to_string(2 * program.record_size + 10),
                       "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"}});
  EXPECT_EQ(run.console, program.opening + program.data_not_read);
  EXPECT_EQ(run.exit_status, failed_status);
  // The page is complete, with the rows read before the error.
  EXPECT_EQ(mask_stamp(read_file(page_path)), expected_page_with_rows(program, 2));
}

TEST_P(ReportProgram, WritesToDevicesWithoutTruncatingThem) {
  write_file(data_path, program.fixture());
  auto run = run_program(program.path, {data_path, "/dev/null"});
  EXPECT_EQ(run.console, program.opening + program.done);
  EXPECT_EQ(run.exit_status, 0);

  if (testing_support::runs_windows_programs()) return;  // a Unix terminal device
  // A device cannot be cut (the attempt fails), and what it held before the
  // run must still come first.
  const Terminal terminal;
  const std::string earlier = "an earlier run\r\n";
  ASSERT_TRUE(terminal.write(earlier));
  run = run_program(program.path, {data_path, terminal.device()});
  EXPECT_EQ(run.console, program.opening + program.done);
  EXPECT_EQ(run.exit_status, 0);
  const std::string expected = earlier + expected_page(program);
  EXPECT_EQ(mask_stamp(terminal.received(expected.size())), expected);
}

TEST_P(ReportProgram, CarriesPathsOfAnyLength) {
  const std::string long_name(200, 'd');
  const std::filesystem::path deep = folder.path() / long_name / long_name;
  std::filesystem::create_directories(deep);
  write_file((deep / "data file.bbs").string(), program.fixture());
  const auto run = run_program(
      program.path, {(deep / "data file.bbs").string(), (deep / "the page.htm").string()});
  EXPECT_EQ(run.console, program.opening + program.done);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(mask_stamp(read_file((deep / "the page.htm").string())), expected_page(program));
}

TEST_P(ReportProgram, PermissionsAreRespected) {
  if (testing_support::runs_windows_programs()) {
    GTEST_SKIP() << "Unix permissions and users; a Windows program under wine runs as the "
                    "prefix's owner";
  }
  // The unprivileged run must reach the folder, the readable data file and
  // the program, wherever the build is: it runs a copy from the folder.
  namespace fs = std::filesystem;
  fs::permissions(folder.path(), fs::perms(0755));
  const std::string program_copy = folder / program.name;
  fs::copy_file(program.path, program_copy);
  fs::permissions(program_copy, fs::perms(0755));
  const std::string data = program.fixture();
  write_file(data_path, data);
  fs::permissions(data_path, fs::perms(0644));
  write_file(folder / "locked.bbs", data);
  fs::permissions(folder / "locked.bbs", fs::perms::none);
  fs::create_directory(folder / "read-only");
  fs::permissions(folder / "read-only", fs::perms(0555));

  auto run = run_program(program_copy, {folder / "locked.bbs", page_path}, {.unprivileged = true});
  EXPECT_EQ(run.console, program.opening + program.cannot_open);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_FALSE(fs::exists(page_path));

  run =
      run_program(program_copy, {data_path, folder / "read-only/page.htm"}, {.unprivileged = true});
  EXPECT_EQ(run.console, program.opening + cannot_create);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_FALSE(fs::exists(folder / "read-only/page.htm"));
  EXPECT_EQ(read_file(data_path), data);

  // A page that may be written but not read cannot be looked at first: it is
  // replaced, NUL bytes or not.
  write_file(folder / "write-only.htm", std::string("\0binary", 7));
  fs::permissions(folder / "write-only.htm", fs::perms(0222));
  run = run_program(program_copy, {data_path, folder / "write-only.htm"}, {.unprivileged = true});
  EXPECT_EQ(run.console, program.opening + program.done);
  EXPECT_EQ(run.exit_status, 0);
  fs::permissions(folder / "write-only.htm", fs::perms(0644));
  EXPECT_EQ(mask_stamp(read_file(folder / "write-only.htm")), expected_page(program));
}

TEST_P(ReportProgram, ReadsADataFileFedThroughAPipe) {
  ASSERT_EQ(::mkfifo(data_path.c_str(), 0600), 0);
  const std::string data = program.fixture();
  // Another process's pace: the records arrive in uneven pieces.
  std::thread feeder([&] {
    const int fd = ::open(data_path.c_str(), O_WRONLY);
    for (std::size_t at = 0; at < data.size(); at += 97) {
      const std::size_t piece = std::min<std::size_t>(97, data.size() - at);
      if (::write(fd, data.data() + at, piece) != static_cast<ssize_t>(piece)) break;
      ::usleep(200);
    }
    ::close(fd);
  });
  const auto run = run_program(program.path, {data_path, page_path});
  feeder.join();
  EXPECT_EQ(run.console, program.opening + program.done);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(mask_stamp(read_file(page_path)), expected_page(program));
}

TEST_P(ReportProgram, WritesAPageIntoAPipe) {
  write_file(data_path, program.fixture());
  ASSERT_EQ(::mkfifo(page_path.c_str(), 0600), 0);
  std::string page;
  std::thread reader([&] { page = read_file(page_path); });
  const auto run = run_program(program.path, {data_path, page_path});
  reader.join();
  EXPECT_EQ(run.console, program.opening + program.done);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(mask_stamp(page), expected_page(program));
}

TEST_P(ReportProgram, UnusualPathsAreJustPaths) {
  struct Case {
    std::string data_file;
    std::string report;
    const char* why;
    bool posix_only;  // raw bytes and backslashes mean something else on Windows
  };
  const Case cases[] = {
      {"user data.bbs", "the page.htm", "spaces", false},
      {"d\xE4t\xFF.bbs", "p\xC3\xA4ge.htm", "bytes above 127", true},
      {"-data.bbs", "--page.htm", "leading dashes", false},
      {"C:\\BBS\\data.bbs", "page\\out.htm", "backslashes in names", true},
  };
  for (const auto& c : cases) {
    if (c.posix_only && testing_support::runs_windows_programs()) continue;
    SCOPED_TRACE(c.why);
    write_file(folder / c.data_file, program.fixture());
    const auto run = run_program(program.path, {c.data_file, c.report}, {folder.path().string()});
    EXPECT_EQ(run.console, program.opening + program.done);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(mask_stamp(read_file(folder / c.report)), expected_page(program));
  }
  // An option-like argument is a path like any other.
  const auto run = run_program(program.path, {"--help", page_path});
  EXPECT_EQ(run.console, program.opening + program.cannot_open);
}

TEST_P(ReportProgram, PathsInAnyAlphabet) {
  // On Windows too, whatever the system's code page: Cyrillic and CJK
  // letters in a folder's name.
  const std::string named = folder / "\u0443\u043D\u0438\u043A\u043E\u0434-\u8DEF\u5F84";
  std::filesystem::create_directory(named);
  write_file(named + "/data.bbs", program.fixture());
  const auto run = run_program(program.path, {named + "/data.bbs", named + "/page.htm"});
  EXPECT_EQ(run.console, program.opening + program.done);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(mask_stamp(read_file(named + "/page.htm")), expected_page(program));
}

TEST_P(ReportProgram, WindowsSpellingsOfTheDataFileAreRefused) {
  if (!testing_support::runs_windows_programs()) {
    GTEST_SKIP() << "Windows path spellings: only for the Windows programs";
  }
  const std::string data = program.fixture();
  write_file(data_path, data);
  write_file(page_path, "old page");
  std::string backslashed = data_path;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  const std::string cases[] = {
      folder / "DATA.BBS",                       // another case
      backslashed,                               // back slashes
      folder.path().string() + "\\.\\Data.bbs",  // mixed slashes and case
      ".\\data.bbs",                             // relative, back slash
  };
  for (const auto& report : cases) {
    SCOPED_TRACE(report);
    const auto run = run_program(program.path, {data_path, report}, {folder.path().string()});
    EXPECT_EQ(run.console, program.opening + program.names_data_file);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(data_path), data);
    EXPECT_EQ(read_file(page_path), "old page");
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ReportProgram, testing::Values(rostrix, caltrix),
                         [](const testing::TestParamInfo<Program>& param) {
                           return std::string(param.param.name);
                         });

TEST(Rostrix, NeverShowsAStoredPassword) {
  ScratchFolder folder;
  std::string bytes;
  const std::vector<std::string> passwords = {"same", "same", "different", "0123456789abcdef"};
  for (const auto& password : passwords) {
    sample::append_record(bytes, sample::encode_user({"Name", "Place", "Alias", password}));
  }
  write_file(folder / "user.bbs", bytes);
  ASSERT_EQ(run_program(rostrix.path, {folder / "user.bbs", folder / "user.htm"}).exit_status, 0);
  const std::string page = read_file(folder / "user.htm");
  for (const auto& password : passwords) EXPECT_EQ(page.find(password), std::string::npos);
  const std::string mask_cell = "<font face=\"Arial\">********</font>";
  std::size_t masks = 0;
  for (auto at = page.find(mask_cell); at != std::string::npos; at = page.find(mask_cell, at + 1)) {
    ++masks;
  }
  EXPECT_EQ(masks, passwords.size());
}

// The Unix port's 468-byte records, told by the mark of the first record, give
// the page the same users give in the DOS, OS/2 and Windows layout.
TEST(Rostrix, EitherLayoutOfTheSameUsersGivesTheSamePage) {
  ScratchFolder folder;
  const auto page_of = [&](const std::string& data) {
    write_file(folder / "user.bbs", data);
    const auto run = run_program(rostrix.path, {folder / "user.bbs", folder / "user.htm"});
    EXPECT_EQ(run.console, rostrix.opening);
    EXPECT_EQ(run.exit_status, 0);
    return mask_stamp(read_file(folder / "user.htm"));
  };
  EXPECT_EQ(page_of(hostile_user_file<layout::user::unix_port>()), expected_page(rostrix));
  const std::string sample_page =
      read_file(std::string(EXPECTED_PAGES) + "/sample_user_listing.htm");
  EXPECT_EQ(page_of(read_file(SAMPLE_DATA "/user.bbs")), sample_page);
  EXPECT_EQ(page_of(read_file(SAMPLE_DATA "/unix-user.bbs")), sample_page);
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "random users " << seed);
    std::string pages[2];
    for (int i = 0; i < 2; ++i) {
      std::string file;
      for (const sample::User& user : testing_support::random_users(seed, 200)) {
        sample::append_user(file, *layout::user::layouts[i], user);
      }
      file.append(100 * static_cast<std::size_t>(seed), '\x17');  // a part-record
      pages[i] = page_of(file);
    }
    EXPECT_EQ(pages[0], pages[1]);
  }
}

TEST(Rostrix, ReadsAUserFileOfOver4GiB) {
  if (std::getenv("QUORIX_LARGE_FILE") == nullptr) {
    GTEST_SKIP() << "set QUORIX_LARGE_FILE=1 to read a sparse user file of over 4 GiB "
                    "(millions of rows; CI does it for the 32-bit ARM build)";
  }
  // All-zero users in a hole, then one last user past 4 GiB.
  ScratchFolder folder;
  const std::string data_path = folder / "user.bbs";
  constexpr std::uint64_t records = (std::uint64_t{1} << 32) / layout::user::packed.record_size + 2;
  const int fd = ::open(data_path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  const auto last = sample::encode_user({"Last User", "Past 4 GiB"});
  const auto last_at = static_cast<off_t>((records - 1) * layout::user::packed.record_size);
  ASSERT_EQ(::pwrite(fd, last.data(), last.size(), last_at), static_cast<ssize_t>(last.size()));
  ::close(fd);

  // The page goes through a pipe: its rows are counted, not kept.
  const std::string page_path = folder / "user.htm";
  ASSERT_EQ(::mkfifo(page_path.c_str(), 0600), 0);
  std::uint64_t rows = 0;
  std::string last_bytes;
  std::thread reader([&] {
    const int page = ::open(page_path.c_str(), O_RDONLY);
    const std::string row = "<tr>\r\n";
    std::vector<char> chunk(1 << 20);
    std::string carry;  // the end of the chunk before, for a row start cut in two
    for (;;) {
      const ssize_t got = ::read(page, chunk.data(), chunk.size());
      if (got <= 0) break;
      const std::string text = carry + std::string(chunk.data(), static_cast<std::size_t>(got));
      for (std::size_t at = text.find(row); at != std::string::npos;
           at = text.find(row, at + row.size())) {
        ++rows;
      }
      carry = text.substr(text.size() - std::min(text.size(), row.size() - 1));
      last_bytes = text.substr(text.size() - std::min<std::size_t>(text.size(), 4096));
    }
    ::close(page);
  });
  const auto run = run_program(rostrix.path, {data_path, page_path});
  reader.join();
  EXPECT_EQ(run.console, rostrix.opening);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(rows, records + 1);  // and the header row
  EXPECT_NE(last_bytes.find("Last User"), std::string::npos);
}

// What CALTRIX says of a user file given as the callers log.
constexpr char refused[] = "callers.bbs is the user file; nothing written\r\n\r\n";

// The user file `users`, written as folder/user.bbs, given to CALTRIX as the
// callers log over a page that exists and one that does not: refused on the
// console with status 0, the old page untouched, no new one made, the data
// file as it was.
void expect_refused_as_calls(const ScratchFolder& folder, const std::string& users) {
  write_file(folder / "user.bbs", users);
  write_file(folder / "old.htm", "yesterday");
  for (const std::string& page : {folder / "old.htm", folder / "new.htm"}) {
    const auto run = run_program(caltrix.path, {folder / "user.bbs", page});
    EXPECT_EQ(run.console, caltrix.opening + refused);
    EXPECT_EQ(run.exit_status, 0);
  }
  EXPECT_EQ(read_file(folder / "old.htm"), "yesterday");
  EXPECT_FALSE(std::filesystem::exists(folder / "new.htm"));
  EXPECT_EQ(read_file(folder / "user.bbs"), users);
}

// Read 128 bytes at a time, a user file would put parts of its users'
// passwords into the Handle and Location cells.
TEST(Caltrix, NeverReadsAUserFileAsCalls) {
  ScratchFolder folder;
  const std::string password = "ubyblzttttdqbua";
  for (const layout::Layout* records : layout::user::layouts) {
    // A user file of 32 users is a whole number of calls too; one caught as
    // a user is added ends in a part-record.
    for (const int count : {1, 16, 31, 32, 64, 96}) {
      for (const std::size_t part : {std::size_t{0}, std::size_t{77}}) {
        SCOPED_TRACE(testing::Message()
                     << count << " users of " << records->record_size << " bytes and " << part);
        std::string users;
        for (int user = 0; user < count; ++user) {
          sample::append_user(users, *records, {"Name", "Place", "Alias", password});
        }
        users += std::string(part, 'x');
        expect_refused_as_calls(folder, users);
      }
    }
  }
  // Fed through a pipe, the first record is looked at as it arrives.
  if (testing_support::runs_windows_programs()) return;
  const std::string fifo = folder / "piped.bbs";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The program stops reading once it has seen the first record: the rest
  // of the feeding meets a closed pipe, an error rather than a signal here.
  const auto old_action = std::signal(SIGPIPE, SIG_IGN);
  std::thread feeder([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    const std::string users = read_file(folder / "user.bbs");
    for (std::size_t at = 0; at < users.size(); at += 100) {
      if (::write(fd, users.data() + at, std::min<std::size_t>(100, users.size() - at)) < 0) {
        break;
      }
    }
    ::close(fd);
  });
  const auto run = run_program(caltrix.path, {fifo, folder / "new.htm"});
  feeder.join();
  (void)std::signal(SIGPIPE, old_action);
  EXPECT_EQ(run.console, caltrix.opening + refused);
  EXPECT_FALSE(std::filesystem::exists(folder / "new.htm"));
}

// A log of `count` real calls: each byte of every name and location text.
std::string calls_of_text(int count) {
  std::string log;
  for (int call = 0; call < count; ++call) {
    sample::append_record(
        log, sample::encode_call({"Caller " + std::to_string(call), "Place",
                                  pack_date(1998, 6, 1 + call % 28), pack_time(call % 24, 0, 0),
                                  static_cast<std::uint16_t>(call)}));
  }
  return log;
}

// A user file whose head was lost keeps its other records where the BBS wrote
// them, each with its length mark: however much of the head was lost, and
// whatever took its place, it is never read as calls, and no page is made.
TEST(Caltrix, NeverReadsAUserFileWhoseHeadWasLost) {
  ScratchFolder folder;
  const std::string password = "ubyblzttttdqbua";
  const std::size_t head = std::size_t{64} * 1024;
  struct Case {
    const char* what;
    std::string lost_head;
  };
  const Case cases[] = {
      {"the first 4 KiB zeroed", std::string(4096, '\0')},
      {"the first 64 KiB zeroed", std::string(head, '\0')},
      {"only the records past 64 KiB users'", calls_of_text(head / 128)},
  };
  for (const layout::Layout* records : layout::user::layouts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << records->record_size << "-byte users, " << c.what);
      const std::string users =
          testing_support::user_file_with_head_replaced(*records, 1984, password, c.lost_head);
      expect_refused_as_calls(folder, users);
    }
  }
  // Fed through a pipe, the head is looked at as it arrives: a pipe cannot
  // be read twice, so its head is all that can be looked at before the page.
  if (testing_support::runs_windows_programs()) return;
  const std::string fifo = folder / "piped.bbs";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string users = testing_support::user_file_with_head_replaced(
      layout::user::packed, 1984, password, std::string(4096, '\0'));
  const auto old_action = std::signal(SIGPIPE, SIG_IGN);
  std::thread feeder([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    for (std::size_t at = 0; at < users.size(); at += 1000) {
      if (::write(fd, users.data() + at, std::min<std::size_t>(1000, users.size() - at)) < 0) {
        break;
      }
    }
    ::close(fd);
  });
  const auto run = run_program(caltrix.path, {fifo, folder / "new.htm"});
  feeder.join();
  (void)std::signal(SIGPIPE, old_action);
  EXPECT_EQ(run.console, caltrix.opening + refused);
  EXPECT_FALSE(std::filesystem::exists(folder / "new.htm"));
}

// Every callers log the BBS wrote, and its calls repeated past the head, is
// a callers log: its page is made.
TEST(Caltrix, MakesThePageOfEveryLogTheBbsWrote) {
  ScratchFolder folder;
  std::string all_calls;
  for (const char* moment : {"online-1", "after-logoff", "online-hidden", "alias-system",
                             "task0-online", "crash-killed"}) {
    all_calls += read_file(BBS_WRITTEN "/callers-" + std::string(moment) + ".bbs");
  }
  std::string repeated;
  while (repeated.size() < std::size_t{256} * 1024) repeated += all_calls;
  for (const std::string& log : {all_calls, repeated}) {
    SCOPED_TRACE(log.size());
    write_file(folder / "callers.bbs", log);
    const auto run = run_program(caltrix.path, {folder / "callers.bbs", folder / "callers.htm"});
    EXPECT_EQ(run.console, caltrix.opening + caltrix.done);
    EXPECT_EQ(run.exit_status, 0);
    const std::string page = read_file(folder / "callers.htm");
    EXPECT_NE(page.find("Alice Online"), std::string::npos);
    EXPECT_NE(page.find("</html>"), std::string::npos);
  }
}

// A regular log is looked at whole before its page is made: one that cannot
// be makes no page.
TEST(Caltrix, ALogThatCannotBeLookedAtWholeMakesNoPage) {
  if (std::getenv("PROGRAM_RUNNER") != nullptr) {
    GTEST_SKIP() << "read errors are injected with LD_PRELOAD, which reaches only a program the "
                    "system starts itself";
  }
  ScratchFolder folder;
  write_file(folder / "callers.bbs", calls_of_text(1000));
  write_file(folder / "old.htm", "yesterday");
  for (const std::string& page : {folder / "old.htm", folder / "new.htm"}) {
    const auto run =
        run_program(caltrix.path, {folder / "callers.bbs", page},
                    {.environment = {"LD_PRELOAD=" FAULT_SHIM, "QUORIX_PREAD_FAULT=EIO",
                                     "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"}});
    EXPECT_EQ(run.console, caltrix.opening + caltrix.data_not_read);
    EXPECT_EQ(run.exit_status, failed_status);
  }
  EXPECT_EQ(read_file(folder / "old.htm"), "yesterday");
  EXPECT_FALSE(std::filesystem::exists(folder / "new.htm"));
}

TEST(Caltrix, DoneThatTheConsoleRefusesFails) {
  ScratchFolder folder;
  write_file(folder / "callers.bbs", hostile_callers_log());
  const auto run = run_program(caltrix.path, {folder / "callers.bbs", folder / "callers.htm"},
                               {.console_file = "/dev/full"});
  EXPECT_EQ(run.exit_status, failed_status);
  EXPECT_EQ(mask_stamp(read_file(folder / "callers.htm")), expected_page(caltrix));
}

}  // namespace
