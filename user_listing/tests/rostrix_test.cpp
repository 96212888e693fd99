// Runs the built ROSTRIX and checks the page, the console bytes and the exit
// status, for good runs, refusals and failing file systems.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "record_builder.h"
#include "test_support.h"

namespace {

using sample::pack_date;
using testing_support::mask_stamp;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::ScratchFolder;
using testing_support::write_file;

// The lines here end in CR LF although main writes "\n". A text sent through write_message is also
// expected to have an empty line after it, hence the doubled ending here and in the messages
// below; the first line goes out through write_plain and has just one ending.
const std::string banner =
    "ROSTRIX 2.0.1 - Maximus User Report in HTML format\r\n"
    "Part of the QUORIX 1.0 report tools for Maximus BBS\r\n\r\n";
const std::string usage = "Usage: ROSTRIX path\\user.bbs path\\user.htm\r\n\r\n";
const std::string cannot_open = "Can't open user file\r\n\r\n";
const std::string cannot_create = "Can't create output file\r\n\r\n";
const std::string names_user_file = "Output file is the user file; nothing written\r\n\r\n";
constexpr int failed_status = 255;  // -1 as a POSIX shell sees it

std::string rostrix() { return testing_support::program_from_environment("ROSTRIX_PROGRAM"); }

// Markup, line ends, CP437 letters, fields filling their width, odd stamps,
// an all-zero record and a trailing part-record.
std::string hostile_user_file() {
  std::string bytes;
  sample::append_record(bytes, sample::encode_user({"Mark Hollis", "Portland, OR", "<b>Sysop</b>",
                                                    "trustno1", 4711, pack_date(2026, 12, 12),
                                                    pack_date(1991, 3, 4), 100}));
  // The name is exactly 36 bytes, the full width of its field, so no NUL ends it. 65535 is the
  // highest call count 16 bits hold. The first call date 13 << 5 packs month 13, day 0 and year 0,
  // which no calendar has.
  sample::append_record(
      bytes, sample::encode_user({"Bartholomew A Fitzwilliam-Montgomery", "Line one\nLine two",
                                  "Tom & Jerry", "hunter2", 65535, pack_date(2000, 1, 15),
                                  static_cast<std::uint16_t>(13 << 5), 0},
                                 0xEE));
  // The literals are split because a hex escape takes in every hex digit after it: "\x82e" would
  // be read as one escape, not as the byte 0x82 and the letter e. The alias fills its 21 bytes,
  // and 0xFFFF sets every bit of the last call date.
  sample::append_record(
      bytes, sample::encode_user({"Ren\x82" "e Lef\x8A" "bvre", "Montr\x82" "al\r\nQC",
                                  std::string(21, 'A'), "cheese", 1, 0xFFFF, 0, 1},
                                 '>'));
  sample::append_record(bytes, sample::UserBytes{});
  // 100 bytes are too few for a 460-byte record, so they must give no row; a "<" from them in the
  // page would break the comparison with the expected one.
  bytes += std::string(100, '<');
  return bytes;
}

// EXPECTED_PAGE is the path of the page that hostile_user_file() must give. Its stamp is already
// masked, so it is compared with what mask_stamp returns, never with a raw page.
std::string expected_page() { return read_file(EXPECTED_PAGE); }

// The expected page with its rows taken out: what an empty user file gives.
std::string expected_page_without_rows() {
  std::string page = expected_page();
  // The first "</tr>" closes the row of labels. Adding 7, the length of "</tr>" with its CR LF,
  // gives the start of the first user's row, and everything from there up to "</table>" is erased.
  const std::size_t rows = page.find("</tr>\r\n") + 7;
  return page.erase(rows, page.find("</table>") - rows);
}

TEST(Rostrix, WritesTheWholePage) {
  ScratchFolder folder;
  write_file(folder / "user.bbs", hostile_user_file());
  // The clock is read on both sides of the run, so the program's own reading must fall between the
  // two, ends included.
  const std::time_t before = std::time(nullptr);
  const auto run = run_program(rostrix(), {folder / "user.bbs", folder / "user.htm"});
  const std::time_t after = std::time(nullptr);

  EXPECT_EQ(run.console, banner);
  EXPECT_EQ(run.exit_status, 0);
  const std::string page = read_file(folder / "user.htm");
  EXPECT_EQ(mask_stamp(page), expected_page());

  // The stamp is one reading of the local clock taken during the run.
  const std::string stamp = testing_support::stamp_of(page);
  std::vector<std::string> possible;
  // One candidate is made for each second the run touched: a run from 12:00:01 to 12:00:02 gives
  // two. Comparing with a single reading would fail whenever the second changed during the run.
  for (std::time_t t = before; t <= after; ++t) {
    char text[32];
    std::tm local{};
    localtime_r(&t, &local);
    // tm_mon counts from 0 and tm_year from 1900, so December 2026 is stored as 11 and 126 and
    // printed as 12 and 26.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", local.tm_mon + 1,
                  local.tm_mday, local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
    possible.emplace_back(text);
  }
  // A page without a stamp fails here too, since stamp_of then returns "", which is not among the
  // candidates.
  EXPECT_NE(std::find(possible.begin(), possible.end(), stamp), possible.end()) << stamp;
}

// An empty user file still opens, so this is a completed run with a page of its own, not a refusal
// like that for a missing file.
TEST(Rostrix, EmptyUserFileGivesAHeaderOnlyTable) {
  ScratchFolder folder;
  write_file(folder / "user.bbs", "");
  const auto run = run_program(rostrix(), {folder / "user.bbs", folder / "user.htm"});
  EXPECT_EQ(run.console, banner);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(mask_stamp(read_file(folder / "user.htm")), expected_page_without_rows());
}

TEST(Rostrix, NeverShowsAStoredPassword) {
  ScratchFolder folder;
  std::string bytes;
  // The words must not occur in the page's fixed text or in the other fields, or the search below
  // would find them there. The repeated password and the different lengths, 4 to 16 characters,
  // must all come out as the same mask.
  const std::vector<std::string> passwords = {"same", "same", "different", "0123456789abcdef"};
  for (const auto& password : passwords) {
    sample::append_record(bytes, sample::encode_user({"Name", "Place", "Alias", password}));
  }
  write_file(folder / "user.bbs", bytes);
  ASSERT_EQ(run_program(rostrix(), {folder / "user.bbs", folder / "user.htm"}).exit_status, 0);
  const std::string page = read_file(folder / "user.htm");
  for (const auto& password : passwords) EXPECT_EQ(page.find(password), std::string::npos);
  const std::string mask_cell = "<font face=\"Arial\">********</font>";
  std::size_t masks = 0;
  // The search resumes one byte past each match, so each mask is counted once; four users must
  // give four.
  for (auto at = page.find(mask_cell); at != std::string::npos; at = page.find(mask_cell, at + 1)) {
    ++masks;
  }
  EXPECT_EQ(masks, passwords.size());
}

TEST(Rostrix, WrongArgumentCountShowsUsageAndTouchesNothing) {
  ScratchFolder folder;
  write_file(folder / "user.bbs", hostile_user_file());
  write_file(folder / "user.htm", "old page");
  // None, one and three arguments: both sides of the two that main accepts. The files named are
  // good ones, so the count alone causes the refusal.
  const std::vector<std::vector<std::string>> argument_lists = {
      {},
      {folder / "user.bbs"},
      {folder / "user.bbs", folder / "user.htm", "extra"},
  };
  for (const auto& arguments : argument_lists) {
    SCOPED_TRACE(arguments.size());
    const auto run = run_program(rostrix(), arguments);
    EXPECT_EQ(run.console, banner + usage);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(folder / "user.htm"), "old page");
  }
}

TEST(Rostrix, RefusalsLeaveBothFilesAsTheyWere) {
  ScratchFolder folder;
  const std::string users = hostile_user_file();
  write_file(folder / "user.bbs", users);
  write_file(folder / "user.htm", "old page");
  std::filesystem::create_directory(folder / "folder");
  // A hard link is a second name for the same file, while the symbolic links form a chain:
  // softer.bbs leads to soft.bbs, which leads to user.bbs. Comparing path texts would miss all of
  // them.
  std::filesystem::create_hard_link(folder / "user.bbs", folder / "hard.bbs");
  std::filesystem::create_symlink(folder / "user.bbs", folder / "soft.bbs");
  std::filesystem::create_symlink(folder / "soft.bbs", folder / "softer.bbs");

  struct Case {
    std::string user_file;
    std::string report;
    std::string console;
    const char* why;
  };
  const Case cases[] = {
      {folder / "missing.bbs", folder / "user.htm", cannot_open, "no user file"},
      {folder / "folder", folder / "user.htm", cannot_open, "user file is a folder"},
      {"", folder / "user.htm", cannot_open, "empty user file path"},
      {folder / "user.bbs", folder / "missing/user.htm", cannot_create, "report folder missing"},
      {folder / "user.bbs", folder / "folder", cannot_create, "report path is a folder"},
      {folder / "user.bbs", "", cannot_create, "empty report path"},
      {folder / "user.bbs", folder / "user.bbs", names_user_file, "same path"},
      {folder / "user.bbs", "./user.bbs", names_user_file, "relative path"},
      {folder / "user.bbs", folder / "folder/../user.bbs", names_user_file, "path with .."},
      {folder / "user.bbs", folder / "hard.bbs", names_user_file, "hard link"},
      {folder / "user.bbs", folder / "soft.bbs", names_user_file, "symbolic link"},
      {folder / "softer.bbs", folder / "hard.bbs", names_user_file, "link to a link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The third argument sets the working folder, without which the relative "./user.bbs" would
    // not name the user file.
    const auto run = run_program(rostrix(), {c.user_file, c.report}, {folder.path().string()});
    EXPECT_EQ(run.console, banner + c.console);
    EXPECT_EQ(run.exit_status, 0);
    // Where the report path is the user file, opening it for writing before comparing identities
    // could already have emptied it. The old page matters most in the cases where the user file
    // can't be opened: it must not be replaced before that is known.
    EXPECT_EQ(read_file(folder / "user.bbs"), users);
    EXPECT_EQ(read_file(folder / "user.htm"), "old page");
  }
}

TEST(Rostrix, APageThatDidNotReachTheFileWholeFails) {
  ScratchFolder folder;
  std::string users;
  // Each row has eight cells of more than 80 bytes, so 200 users give over 128000 bytes, far past
  // the 20000 allowed below.
  for (int i = 0; i < 200; ++i) sample::append_record(users, sample::encode_user({.name = "User"}));
  write_file(folder / "user.bbs", users);

  // The disk is full from the first byte.
  auto run = run_program(rostrix(), {folder / "user.bbs", "/dev/full"});
  EXPECT_EQ(run.console, banner);
  EXPECT_EQ(run.exit_status, failed_status);

  // The file may grow to 20000 bytes only: writes fail part way through.
  run = run_program(rostrix(), {folder / "user.bbs", folder / "user.htm"}, {"", 20000});
  EXPECT_EQ(run.console, banner);
  EXPECT_EQ(run.exit_status, failed_status);
  // A cut-off page may stay behind; the test bounds its size but does not ask for its removal.
  EXPECT_LE(read_file(folder / "user.htm").size(), 20000u);
  EXPECT_EQ(read_file(folder / "user.bbs"), users);
}

TEST(Rostrix, WritesToDevicesWithoutTruncatingThem) {
  ScratchFolder folder;
  write_file(folder / "user.bbs", hostile_user_file());
  // /dev/null accepts every write and gives nothing back, so only the console and the status can
  // be checked.
  const auto run = run_program(rostrix(), {folder / "user.bbs", "/dev/null"});
  EXPECT_EQ(run.console, banner);
  EXPECT_EQ(run.exit_status, 0);
}

TEST(Rostrix, CarriesPathsOfAnyLength) {
  ScratchFolder folder;
  // Two folders of 200 characters make a path of over 400, while each name stays within the 255
  // bytes common file systems allow. The space in the report's name shows that an argument arrives
  // in one piece.
  const std::string long_name(200, 'd');
  std::filesystem::create_directories(folder.path() / long_name / long_name);
  const std::string base = (folder.path() / long_name / long_name).string();
  write_file(base + "/user.bbs", hostile_user_file());
  const auto run = run_program(rostrix(), {base + "/user.bbs", base + "/user listing.htm"});
  EXPECT_EQ(run.console, banner);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(mask_stamp(read_file(base + "/user listing.htm")), expected_page());
}

}  // namespace
