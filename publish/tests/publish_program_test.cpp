// Runs the built quorix-publish as an operator's nightly job would and
// checks what a web visitor would be served: each page whole, the same page
// the report programs make (in UTF-8 when asked), and yesterday's page kept
// whenever a new one cannot be made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "publish_runs.h"
#include "record_builder.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::mask_stamp;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::ScratchFolder;
using testing_support::write_file;
using namespace publish_runs;  // NOLINT(google-build-using-namespace): the tests' own helpers

// The tests write their data files the moment before a run: a data file
// is read again at once, unless a test says otherwise.
constexpr char settled_at_once[] = "--settle-time=0";

// CP437 letters, markup and a record that fills its fields.
std::string user_file() {
  std::string bytes;
  sample::append_record(bytes, sample::encode_user({"Ren\x82"
                                                    "e Lef\x8A"
                                                    "bvre",
                                                    "K\x94ln, Germany", "<b>Sysop</b>", "secret",
                                                    12, sample::pack_date(2026, 12, 1)}));
  sample::append_record(bytes, sample::encode_user({"J\x81rgen M\x81ller", "Z\x81rich & Bern",
                                                    std::string(21, 'A')}));
  return bytes;
}

// Calls of the users of user_file(), under their names and aliases: the
// Callers Log shows every one of them by default too.
std::string callers_log(int calls) {
  const std::string callers[] = {
      "Ren\x82"
      "e Lef\x8A"
      "bvre",
      "<b>Sysop</b>", "J\x81rgen M\x81ller", std::string(21, 'A')};
  std::string bytes;
  for (int call = 1; call <= calls; ++call) {
    sample::append_record(
        bytes, sample::encode_call({callers[static_cast<std::size_t>(call) % std::size(callers)],
                                    "K\x94ln", sample::pack_date(2026, 1, 1 + call % 28),
                                    sample::pack_time(call % 24, 0, 0),
                                    static_cast<std::uint16_t>(call)}));
  }
  return bytes;
}

// `bytes` from `code_page` to UTF-8, by the C library's own iconv.
std::string iconv_to_utf8(const std::string& bytes, const char* code_page) {
  const iconv_t converter = ::iconv_open("UTF-8", code_page);
  // iconv_open's failure value is (iconv_t) -1.
  if (converter == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    throw std::runtime_error("no iconv");
  }
  std::string in = bytes;
  std::string out(bytes.size() * 3, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  const std::size_t done = ::iconv(converter, &in_at, &in_left, &out_at, &out_left);
  ::iconv_close(converter);
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv failed");
  out.resize(out.size() - out_left);
  return out;
}

class PublishProgram : public testing::Test {
 protected:
  PublishProgram() {
    fs::create_directory(web);
    write_file(users, user_file());
    write_file(calls, callers_log(40));
  }

  // Runs quorix-publish; its standard error goes to `errors`. The listings
  // are the classic ones, the report programs' pages, which these tests
  // hold them to: the site's are tested in site_pages_test.cpp.
  testing_support::ProgramRun publish(std::vector<std::string> options,
                                      std::vector<std::string> operands,
                                      testing_support::RunOptions run_options = {}) {
    if (!operands.empty()) options.insert(options.begin(), "--classic");
    options.insert(options.end(), operands.begin(), operands.end());
    run_options.error_file = errors;
    if (std::none_of(options.begin(), options.end(), [](const std::string& option) {
          return option.starts_with("--settle-time");
        })) {
      options.insert(options.begin(), settled_at_once);
    }
    return run_program(publisher, options, run_options);
  }
  testing_support::ProgramRun publish_all(std::vector<std::string> options = {}) {
    return publish(std::move(options), {users, calls, web});
  }

  // The page a report program makes of `data`, stamp masked.
  std::string report_page(const std::string& program, const std::string& data) {
    const std::string page = folder / "report.htm";
    if (run_program(program, {data, page}).exit_status != 0) throw std::runtime_error(program);
    return mask_stamp(read_file(page));
  }

  // The page quorix-publish makes of `data` by default: the report program's
  // page in UTF-8 from CP437, saying so.
  std::string published_page(const std::string& program, const std::string& data) {
    return with_utf8_declaration(iconv_to_utf8(report_page(program, data), "CP437"));
  }

  // What is in the web folder, the run lock's file aside (the first run
  // makes it, and it stays).
  std::vector<std::string> names_in_web() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(web)) {
      if (entry.path().filename() != run_lock_name)
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchFolder folder;
  std::string web = folder / "web";
  std::string users = folder / "user.bbs";
  std::string calls = folder / "callers.bbs";
  std::string errors = folder / "errors.txt";
  const std::vector<std::string> every_page = {"callers.htm", "index.htm", "user.htm"};
  // A listing kept from yesterday keeps the front page too: with none from
  // yesterday, there is none.
  const std::vector<std::string> both_listings = {"callers.htm", "user.htm"};
};

TEST_F(PublishProgram, PublishesBothPagesSilently) {
  const auto run = publish_all();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(read_file(errors), "");
  EXPECT_EQ(names_in_web(), every_page);
  EXPECT_EQ(mask_stamp(read_file(web + "/user.htm")), published_page(rostrix, users));
  EXPECT_EQ(mask_stamp(read_file(web + "/callers.htm")), published_page(caltrix, calls));
}

// A web server must be able to read a new page whatever the umask; a page
// that replaces one keeps the permissions the operator gave it.
TEST_F(PublishProgram, PagesAreReadableByTheWebServer) {
  if (testing_support::runs_windows_programs()) GTEST_SKIP() << "Unix permissions";
  const mode_t umask_before = ::umask(077);
  auto run = publish_all();
  EXPECT_EQ(run.exit_status, 0) << read_file(errors);
  for (const char* page : {"/user.htm", "/callers.htm"}) {
    EXPECT_EQ(fs::status(web + page).permissions() & fs::perms::all, fs::perms(0644)) << page;
  }
  fs::permissions(web + "/user.htm", fs::perms(0640));
  run = publish_all();
  ::umask(umask_before);
  EXPECT_EQ(run.exit_status, 0) << read_file(errors);
  EXPECT_EQ(fs::status(web + "/user.htm").permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_EQ(fs::status(web + "/callers.htm").permissions() & fs::perms::all, fs::perms(0644));
}

// A page another account put in the folder passes nothing on: not its
// permissions (writable by that account), not its group.
TEST_F(PublishProgram, APagePlantedByAnotherAccountPassesNothingOn) {
  if (testing_support::runs_windows_programs()) GTEST_SKIP() << "Unix permissions";
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to be the other account's owner";
  constexpr uid_t other = 65534;  // nobody
  constexpr gid_t others_group = 65534;
  fs::permissions(web, fs::perms(01777));  // shared, as a folder shared with a web server may be
  write_file(web + "/user.htm", "planted, with <script> to come");
  ASSERT_EQ(::chown((web + "/user.htm").c_str(), other, others_group), 0);
  fs::permissions(web + "/user.htm", fs::perms(0666));
  const auto run = publish_all();
  EXPECT_EQ(run.exit_status, 0) << read_file(errors);
  struct stat page {};
  ASSERT_EQ(::stat((web + "/user.htm").c_str(), &page), 0);
  EXPECT_EQ(page.st_mode & 07777, 0644u);
  EXPECT_EQ(page.st_uid, ::geteuid());
  EXPECT_NE(page.st_gid, others_group);
  EXPECT_EQ(mask_stamp(read_file(web + "/user.htm")), published_page(rostrix, users));
}

TEST_F(PublishProgram, Utf8PagesAreTheReportPagesThroughIconvAndSaySo) {
  struct Case {
    std::vector<std::string> options;
    const char* code_page;
  };
  const Case cases[] = {
      {{}, "CP437"},
      {{"--utf8"}, "CP437"},
      {{"--codepage", "CP866"}, "CP866"},
      {{"--codepage=cp850"}, "CP850"},
      {{"--utf8", "--codepage", "852"}, "CP852"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code_page);
    const auto run = publish_all(c.options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(errors), "");
    EXPECT_EQ(mask_stamp(read_file(web + "/user.htm")),
              with_utf8_declaration(iconv_to_utf8(report_page(rostrix, users), c.code_page)));
    EXPECT_EQ(mask_stamp(read_file(web + "/callers.htm")),
              with_utf8_declaration(iconv_to_utf8(report_page(caltrix, calls), c.code_page)));
  }
  // As stored, for boards whose pages must be the report programs' own.
  const auto run = publish_all({"--raw"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(mask_stamp(read_file(web + "/user.htm")), report_page(rostrix, users));
  EXPECT_EQ(mask_stamp(read_file(web + "/callers.htm")), report_page(caltrix, calls));
}

TEST_F(PublishProgram, CallsShowsTheLastWholeCallsInFileOrder) {
  struct Case {
    int log_calls;
    bool part_record;
    std::string calls;
    int shown;
  };
  const Case cases[] = {
      {40, false, "3", 3},
      {40, false, "40", 40},  // exactly the log
      {5, false, "1000", 5},  // more than the log holds
      {0, false, "10", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.log_calls) + " calls, --calls " + c.calls);
    const std::string log = callers_log(c.log_calls) + (c.part_record ? std::string(100, 'x') : "");
    write_file(calls, log);
    const auto run = publish_all({"--calls", c.calls});
    EXPECT_EQ(run.exit_status, 0);
    const std::string expected_log =
        callers_log(c.log_calls)
            .substr(static_cast<std::size_t>(c.log_calls - c.shown) * layout::caller::record_size);
    write_file(folder / "expected.bbs", expected_log);
    EXPECT_EQ(mask_stamp(read_file(web + "/callers.htm")),
              published_page(caltrix, folder / "expected.bbs"));
    EXPECT_EQ(read_file(calls), log);
  }
}

// Users who asked the BBS not to list them, and deleted users, are left out
// of the User Listing; the Callers Log shows only the calls under the name
// or alias of a user the User Listing shows, names compared as the BBS
// compares them (ASCII letters in either case).
TEST_F(PublishProgram, OnlyListedUsersAndTheirCallsArePublished) {
  using layout::user::deleted;
  using layout::user::not_in_user_list;
  struct User {
    sample::User user;
    bool listed = false;
  };
  const User every_user[] = {
      {{"Ann Listed", "Oslo", "Ann"}, true},
      {{"Hugo Hidden", "Rome", "Shadow", "", 0, 0, 0, 0, not_in_user_list}, false},
      {{"Dora Deleted", "Lima", "Ghost", "", 0, 0, 0, 0, 0, deleted}, false},
      {{"Sam Same", "Kiev", "Shared"}, true},
      {{"Hank Hidden", "Bern", "sHARED", "", 0, 0, 0, 0, not_in_user_list | 0x0F}, false},
      {{"Otto Other Flags", "Riga", "Otto", "", 0, 0, 0, 0, 0xEF, 0xFEFE}, true},
      // Deleted, as the BBS's port on a big-endian host stores the word.
      {{"Bert Swapped", "Bonn", "Bert", "", 0, 0, 0, 0, 0, deleted << 8}, false},
  };
  struct Call {
    const char* name = nullptr;
    bool shown = false;
  };
  const Call every_call[] = {
      {"Ann Listed", true},     // a listed user's name
      {"Ann", true},            // and alias
      {"aNN lISTED", true},     // letters in another case
      {"hugo hidden", false},   // a hidden user's name
      {"SHADOW", false},        // and alias
      {"Dora Deleted", false},  // a deleted user's name
      {"gHoSt", false},         // and alias
      {"BERT", false},          // deleted, the word stored the other way round
      {"Shared", false},        // a listed user's alias that a hidden user has too
      {"Otto", true},           // listed, whatever the flags' other bits
      {"Someone", false},       // a name no user has
      {"Ann Listed ", false},   // another name than Ann's
      {"", false},              // no name
  };
  // Each left out at its own layout's offsets.
  for (const layout::Layout* records : layout::user::layouts) {
    SCOPED_TRACE(testing::Message() << records->record_size << "-byte user records");
    std::string all_users;
    std::string listed_users;
    for (const User& u : every_user) {
      sample::append_user(all_users, *records, u.user);
      if (u.listed) sample::append_user(listed_users, *records, u.user);
    }
    std::string all_calls;
    std::string shown_calls;
    for (std::size_t i = 0; i < std::size(every_call); ++i) {
      const auto call = sample::encode_call(
          {every_call[i].name, "Somewhere", 0, 0, static_cast<std::uint16_t>(i)});
      sample::append_record(all_calls, call);
      if (every_call[i].shown) sample::append_record(shown_calls, call);
    }
    write_file(users, all_users);
    write_file(calls, all_calls);
    write_file(folder / "listed.bbs", listed_users);
    write_file(folder / "shown.bbs", shown_calls);
    write_file(folder / "last-two.bbs",
               shown_calls.substr(shown_calls.size() - 2 * layout::caller::record_size));

    struct Case {
      std::vector<std::string> options;
      std::string user_page_from;
      std::string callers_page_from;
    };
    const Case cases[] = {
        {{}, folder / "listed.bbs", folder / "shown.bbs"},
        {{"--calls", "2"}, folder / "listed.bbs", folder / "last-two.bbs"},
        {{"--all-users"}, users, calls},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.options));
      const auto run = publish_all(c.options);
      EXPECT_EQ(run.exit_status, 0) << read_file(errors);
      EXPECT_EQ(mask_stamp(read_file(web + "/user.htm")),
                published_page(rostrix, c.user_page_from));
      EXPECT_EQ(mask_stamp(read_file(web + "/callers.htm")),
                published_page(caltrix, c.callers_page_from));
    }
  }
  // The report programs list every record, as they always have.
  EXPECT_NE(report_page(rostrix, users).find("Hugo Hidden"), std::string::npos);
  EXPECT_NE(report_page(caltrix, calls).find("hugo hidden"), std::string::npos);
}

// What is shown is learnt from the user file of the same run: once the BBS
// has packed a deleted user's record away, or a user was removed, that
// user's calls still in the log are shown no more.
TEST_F(PublishProgram, CallsOfAUserWhoseRecordWasRemovedAreNoLongerShown) {
  const sample::User ann{"Ann Listed", "Oslo", "Ann"};
  const sample::User rex{"Rex Removed", "Riga", "Rex"};
  std::string log;
  for (const char* name : {"Ann", "Rex Removed", "Ann Listed", "rex"}) {
    sample::append_record(log, sample::encode_call({name, "Somewhere"}));
  }
  write_file(calls, log);
  const auto callers_page_after = [&](const std::vector<sample::User>& user_file) {
    std::string bytes;
    for (const sample::User& user : user_file)
      sample::append_record(bytes, sample::encode_user(user));
    write_file(users, bytes);
    const auto run = publish_all();
    EXPECT_EQ(run.exit_status, 0) << read_file(errors);
    return mask_stamp(read_file(web + "/callers.htm"));
  };
  EXPECT_EQ(callers_page_after({ann, rex}), published_page(caltrix, calls));
  std::string anns_calls;
  for (const char* name : {"Ann", "Ann Listed"}) {
    sample::append_record(anns_calls, sample::encode_call({name, "Somewhere"}));
  }
  write_file(folder / "anns.bbs", anns_calls);
  EXPECT_EQ(callers_page_after({ann}), published_page(caltrix, folder / "anns.bbs"));
}

// The calls to leave out are known only from the user file: without it, the
// Callers Log is not published.
TEST_F(PublishProgram, WithoutTheUserFileNoCallsAreShown) {
  write_file(web + "/callers.htm", "yesterday's calls");
  const auto run = publish({}, {folder / "missing.bbs", calls, web});
  EXPECT_EQ(run.exit_status, kept_status);
  const std::string said = read_file(errors);
  EXPECT_NE(said.find("cannot open " + folder / "missing.bbs"), std::string::npos) << said;
  EXPECT_NE(said.find("callers.htm shows only the calls of the users on user.htm, which was not "
                      "published (cannot open " +
                      folder / "missing.bbs"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("user.htm not published"), std::string::npos) << said;
  EXPECT_NE(said.find("callers.htm kept"), std::string::npos) << said;
  EXPECT_EQ(read_file(web + "/callers.htm"), "yesterday's calls");
}

TEST_F(PublishProgram, APageThatCannotBeMadeKeepsYesterdaysAndSaysWhy) {
  write_file(web + "/user.htm", "yesterday's users");
  write_file(web + "/callers.htm", "yesterday's calls");
  const auto run = publish({"--all-users"}, {folder / "missing.bbs", calls, web});
  EXPECT_EQ(run.exit_status, kept_status);
  EXPECT_EQ(run.console, "");
  const std::string said = read_file(errors);
  EXPECT_NE(said.find("quorix-publish: "), std::string::npos) << said;
  EXPECT_NE(said.find(folder / "missing.bbs"), std::string::npos) << said;
  EXPECT_NE(said.find("user.htm kept"), std::string::npos) << said;
  EXPECT_NE(said.find("index.htm not published"), std::string::npos) << said;
  EXPECT_EQ(read_file(web + "/user.htm"), "yesterday's users");
  // With every user listed, the other page does not depend on it.
  EXPECT_EQ(mask_stamp(read_file(web + "/callers.htm")), published_page(caltrix, calls));
  EXPECT_EQ(names_in_web(), both_listings);
}

TEST_F(PublishProgram, AMissingWebFolderIsSaid) {
  const auto run = publish({}, {users, calls, folder / "nowhere"});
  EXPECT_EQ(run.exit_status, kept_status);
  EXPECT_NE(read_file(errors).find(folder / "nowhere"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / "nowhere"));
}

TEST_F(PublishProgram, AReadOnlyWebFolderKeepsBothPages) {
  if (testing_support::runs_windows_programs()) {
    GTEST_SKIP() << "Unix permissions; a Windows program under wine runs as the prefix's owner";
  }
  // The unprivileged run must reach the program, wherever the build is.
  fs::permissions(folder.path(), fs::perms(0755));
  const std::string program_copy = folder / "quorix-publish";
  fs::copy_file(publisher, program_copy);
  fs::permissions(users, fs::perms(0644));
  fs::permissions(calls, fs::perms(0644));
  write_file(web + "/user.htm", "yesterday's users");
  fs::permissions(web + "/user.htm", fs::perms(0644));
  fs::permissions(web, fs::perms(0555));
  const auto run =
      run_program(program_copy, {users, calls, web}, {.error_file = errors, .unprivileged = true});
  fs::permissions(web, fs::perms(0755));
  EXPECT_EQ(run.exit_status, kept_status);
  const std::string said = read_file(errors);
  EXPECT_NE(said.find("user.htm kept"), std::string::npos) << said;
  EXPECT_NE(said.find("callers.htm not published"), std::string::npos) << said;
  EXPECT_EQ(read_file(web + "/user.htm"), "yesterday's users");
  EXPECT_EQ(names_in_web(), std::vector<std::string>{"user.htm"});
}

// No new page can be made in the folder (the lock taken, as on Windows,
// whose lock is no file): the Callers Log is said to follow the User
// Listing, for its reason, no fault of the user file, which had none.
TEST_F(PublishProgram, APageKeptForAnotherPageSaysWhichAndWhy) {
  if (!shim_reaches_the_program()) GTEST_SKIP() << shim_unreached;
  write_file(web + "/user.htm", "yesterday's users");
  const auto run =
      publish({}, {users, calls, web}, {.environment = shimmed({"QUORIX_NEW_FILE_ERROR=EACCES"})});
  EXPECT_EQ(run.exit_status, kept_status);
  const std::string cause = "cannot create a new page in " + web + ": " + std::strerror(EACCES);
  EXPECT_EQ(read_file(errors),
            "quorix-publish: " + cause + "; user.htm kept\n" +
                "quorix-publish: callers.htm shows only the calls of the users on user.htm, "
                "which was not published (" +
                cause + "); callers.htm not published\n" +
                "quorix-publish: index.htm is made with the pages before it, and not all "
                "of them were published; index.htm not published\n");
  EXPECT_EQ(read_file(web + "/user.htm"), "yesterday's users");
}

// The two data files given the wrong way round: each message names the file
// that has the fault, and the Callers Log's the page it follows.
TEST_F(PublishProgram, DataFilesGivenTheWrongWayRoundAreEachSaidTruly) {
  const auto run = publish({"--no-front-page"}, {calls, users, web});
  EXPECT_EQ(run.exit_status, kept_status);
  const std::string said = read_file(errors);
  const std::string cause = calls + " is not a user file of this BBS";
  EXPECT_TRUE(said.starts_with("quorix-publish: " + cause)) << said;
  EXPECT_NE(said.find("quorix-publish: callers.htm shows only the calls of the users on "
                      "user.htm, which was not published (" +
                      cause),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("reading of " + users), std::string::npos) << said;
}

TEST_F(PublishProgram, AWrongCommandLineDoesNothing) {
  const std::vector<std::vector<std::string>> command_lines = {
      {},
      {users, calls},
      {users, calls, web, "extra"},
      {"--frobnicate", users, calls, web},
      {"--calls", "0", users, calls, web},
      {"--calls", "ten", users, calls, web},
      {"--calls", "-5", users, calls, web},
      {"--codepage", "CP999", users, calls, web},
      {users, calls, "-web"},  // an option, unless after "--"
      {users, calls, web, "--calls"},
      {"--raw", "--utf8", users, calls, web},  // as stored, or converted: not both
      {"--codepage", "CP866", "--raw", users, calls, web},
      // The waits in seconds, in their ranges; the moment as a local time.
      {"--settle-time", "abc", users, calls, web},
      {"--settle-time", "2s", users, calls, web},
      {"--settle-time", "0x10", users, calls, web},
      {"--settle-time", "-1", users, calls, web},
      {"--settle-time", "61", users, calls, web},
      {"--settle-time", "0.0001", users, calls, web},
      {"--settle-time=", users, calls, web},
      {"--lock-wait", "ten", users, calls, web},
      {"--lock-wait", "86401", users, calls, web},
      {"--now", "yesterday", users, calls, web},
      {"--now", "2027-02-29 12:00:00", users, calls, web},
      {"--now", "2027-01-01T12:00:00", users, calls, web},
      {users, calls, web, "--now"},
  };
  for (const auto& arguments : command_lines) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const auto run = publish(arguments, {});
    EXPECT_EQ(run.exit_status, usage_status);
    EXPECT_EQ(run.console, "");
    EXPECT_NE(read_file(errors).find("quorix-publish --help"), std::string::npos);
    EXPECT_TRUE(names_in_web().empty());
  }
}

// What a wrong wait or moment is told.
TEST_F(PublishProgram, AWrongWaitOrMomentIsSaidWithItsRange) {
  const struct {
    std::vector<std::string> options;
    const char* said;
  } cases[] = {
      {{"--settle-time", "2s"}, "--settle-time needs a number of seconds from 0 to 60, not '2s'"},
      {{"--lock-wait=-1"}, "--lock-wait needs a number of seconds from 0 to 86400, not '-1'"},
      {{"--now", "2027-13-01 00:00:00"},
       "--now needs a local time as YYYY-MM-DD HH:MM:SS, and its UTC offset as +HH:MM or "
       "-HH:MM if not this machine's, not '2027-13-01 00:00:00'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    EXPECT_EQ(publish(c.options, {users, calls, web}).exit_status, usage_status);
    EXPECT_EQ(read_file(errors), "quorix-publish: " + std::string(c.said) +
                                     "\nTry 'quorix-publish --help' for more information.\n");
  }
}

// The run's moment is one, and the command line's alone: the environment
// the tests once set changes nothing.
TEST_F(PublishProgram, EveryPageOfARunCarriesTheOneMomentGiven) {
  const auto run =
      publish({"--now", "2027-01-01 12:34:56", "--settle-time", "0.25"}, {users, calls, web},
              {.environment = {"QUORIX_NOW=1998-06-16 12:00:00", "QUORIX_SETTLE_MS=abc",
                               "QUORIX_LOCK_WAIT_MS=0"}});
  EXPECT_EQ(run.exit_status, 0) << read_file(errors);
  // The classic listings as the report programs stamp them; the front
  // page as the site's pages do.
  for (const auto& [page, stamp, not_stamp] :
       {std::tuple{"user.htm", "01/01/27 12:34:56", "06/16/98"},
        std::tuple{"callers.htm", "01/01/27 12:34:56", "06/16/98"},
        std::tuple{"index.htm", "2027-01-01 12:34:56", "1998-06-16"}}) {
    SCOPED_TRACE(page);
    const std::string published = read_file(web + "/" + page);
    EXPECT_NE(published.find(stamp), std::string::npos);
    EXPECT_EQ(published.find(not_stamp), std::string::npos);
  }
}

// On Windows "C:\web\bbs\" reaches the program as C:\web\bbs": the
// backslash keeps the quote that was to close the path.
TEST_F(PublishProgram, APathEndingInAQuoteOnWindowsIsSaidWithTheCure) {
  if (!testing_support::runs_windows_programs()) GTEST_SKIP() << "a trap of Windows' command line";
  const auto run = publish({}, {users, calls, web + "\""});
  EXPECT_EQ(run.exit_status, usage_status);
  EXPECT_NE(read_file(errors).find("ends in a double quote"), std::string::npos)
      << read_file(errors);
  EXPECT_NE(read_file(errors).find("drop the last backslash"), std::string::npos);
}

TEST_F(PublishProgram, AWebFolderNamedLikeAnOptionComesAfterTheOptionsEnd) {
  fs::create_directory(folder / "-web");
  const auto run = publish({"--utf8", "--"}, {"user.bbs", "callers.bbs", "-web"},
                           {.working_folder = folder.path().string()});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(fs::exists(folder / "-web/user.htm"));
  EXPECT_TRUE(fs::exists(folder / "-web/callers.htm"));
}

TEST_F(PublishProgram, PathsInAnyAlphabet) {
  const std::string named = folder / "\u0443\u043D\u0438\u043A\u043E\u0434-\u8DEF\u5F84";
  fs::create_directory(named);
  fs::copy_file(users, named + "/user.bbs");
  const auto run = publish({}, {named + "/user.bbs", calls, named});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(read_file(errors), "");
  EXPECT_EQ(mask_stamp(read_file(named + "/user.htm")), published_page(rostrix, users));

  // A message names such a path as it is.
  const auto missing = publish({}, {named + "/missing.bbs", calls, named});
  EXPECT_EQ(missing.exit_status, kept_status);
  EXPECT_NE(read_file(errors).find(named + "/missing.bbs"), std::string::npos) << read_file(errors);
}

TEST_F(PublishProgram, HelpAndVersionGoToStandardOutput) {
  auto run = publish({"--help"}, {});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.console.find("Usage: quorix-publish"), std::string::npos);
  EXPECT_NE(run.console.find("CP866"), std::string::npos);
  run = publish({"--version"}, {});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.console, "quorix-publish (QUORIX) " QUORIX_VERSION "\n");
  // What was asked for and could not be shown is a failure, and said.
  if (!testing_support::runs_windows_programs()) {
    for (const char* option : {"--help", "--version"}) {
      run = publish({option}, {}, {.console_file = "/dev/full"});
      EXPECT_EQ(run.exit_status, 1) << option;
      EXPECT_NE(read_file(errors).find("cannot write to standard output"), std::string::npos);
    }
  }
}

TEST_F(PublishProgram, ADataFileThatIsThePageIsRefused) {
  // The user file kept in the web folder, and named as the page.
  fs::rename(users, web + "/user.htm");
  auto run = publish({}, {web + "/user.htm", calls, web});
  EXPECT_EQ(run.exit_status, kept_status);
  EXPECT_NE(read_file(errors).find("user.htm kept"), std::string::npos);
  EXPECT_EQ(read_file(web + "/user.htm"), user_file());

  // With another name as well, the page's name is still the one it was given.
  fs::create_hard_link(web + "/user.htm", folder / "linked.bbs");
  run = publish({}, {web + "/user.htm", calls, web});
  EXPECT_EQ(run.exit_status, kept_status);
  EXPECT_EQ(read_file(web + "/user.htm"), user_file());

  // Given by its other name, the page's name is only another link to it:
  // replaced by the page, the user file whole under its own name.
  run = publish({}, {folder / "linked.bbs", calls, web});
  EXPECT_EQ(run.exit_status, 0) << read_file(errors);
  EXPECT_EQ(mask_stamp(read_file(web + "/user.htm")),
            published_page(rostrix, folder / "linked.bbs"));
  EXPECT_EQ(read_file(folder / "linked.bbs"), user_file());
}

// Each page only from a file of its own kind: a swap, the same file twice or
// a damaged file keeps yesterday's page, says why, and never lets a byte of
// a password onto a page.
TEST_F(PublishProgram, ADataFileOfTheWrongKindKeepsItsPage) {
  std::string marked_wrong = user_file();
  marked_wrong[layout::user::length_mark.offset] = 0;
  std::string users_and_part = user_file() + "part";
  std::string calls_and_part = callers_log(3) + "part";
  write_file(folder / "wrong-mark.bbs", marked_wrong);
  write_file(folder / "users-and-part.bbs", users_and_part);
  write_file(folder / "calls-and-part.bbs", calls_and_part);
  write_file(folder / "empty.bbs", "");
  write_file(folder / "user-copy.bbs", user_file());
  write_file(folder / "short.bbs", user_file().substr(0, 100));
  struct Case {
    std::string user_file;
    std::string callers_log;
    const char* user_page_said;     // nullptr: published
    const char* callers_page_said;  // nullptr: published
  };
  const Case cases[] = {
      {calls, users,
       "is not a user file of this BBS: its first record carries the length mark 23 neither at "
       "byte 161 (460-byte user records) nor at byte 163 (468-byte user records), and the "
       "callers log given is a user file (were the two files given the wrong way round?); "
       "user.htm kept",
       "is a user file, not a callers log (were the two files given the wrong way round?); "
       "callers.htm kept"},
      {users, users, nullptr, "is a user file, not a callers log (the user file was given twice)"},
      {users, folder / "user-copy.bbs", nullptr,
       "is a user file, not a callers log (both files given are user files)"},
      {folder / "short.bbs", calls, "holds 100 bytes, less than one user record (460 or 468 bytes)",
       nullptr},
      {folder / "wrong-mark.bbs", calls, "is not a user file of this BBS", nullptr},
      {folder / "users-and-part.bbs", folder / "calls-and-part.bbs",
       "holds 924 bytes, not a whole number of 460-byte user records",
       "holds 388 bytes, not a whole number of 128-byte calls"},
      // The BBS always holds its sysop: an empty file is no running board's.
      {folder / "empty.bbs", folder / "empty.bbs", "holds no users", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user_file + " and " + c.callers_log);
    write_file(web + "/user.htm", "yesterday's users");
    write_file(web + "/callers.htm", "yesterday's calls");
    // Every user listed, the pages as stored: what no check may let through.
    const auto run = publish({"--all-users", "--raw"}, {c.user_file, c.callers_log, web});
    const std::string said = read_file(errors);
    EXPECT_EQ(run.exit_status, c.user_page_said || c.callers_page_said ? kept_status : 0) << said;
    struct Page {
      const char* name;
      const char* said;
      std::string data;
      const std::string& program;
    };
    for (const Page& page : {Page{"user.htm", c.user_page_said, c.user_file, rostrix},
                             Page{"callers.htm", c.callers_page_said, c.callers_log, caltrix}}) {
      const std::string published = read_file(web + "/" + page.name);
      if (page.said != nullptr) {
        EXPECT_NE(said.find(page.data + " " + page.said), std::string::npos) << said;
        EXPECT_NE(said.find(std::string(page.name) + " kept"), std::string::npos) << said;
        EXPECT_TRUE(published.starts_with("yesterday's")) << page.name;
      } else {
        EXPECT_EQ(mask_stamp(published), report_page(page.program, page.data)) << page.name;
      }
      EXPECT_EQ(published.find("secret"), std::string::npos) << page.name;
    }
    EXPECT_EQ(names_in_web(), c.user_page_said || c.callers_page_said ? both_listings : every_page);
  }
  EXPECT_EQ(read_file(users), user_file());
  EXPECT_EQ(read_file(calls), callers_log(40));
}

// A data file rewritten while it is read would give a page of part of one
// version and part of another, or of none: it is read again, and a file that
// keeps changing keeps yesterday's page.
TEST_F(PublishProgram, AFileThatChangedWhileItWasReadIsReadAgain) {
  if (std::getenv("PROGRAM_RUNNER") != nullptr) {
    GTEST_SKIP() << "the rewrite is injected with LD_PRELOAD, which reaches only a program the "
                    "system starts itself";
  }
  struct Case {
    std::string file;
    std::vector<std::string> options;
    long long keeps;  // bytes written back; -1: all of them
    int rewrites;
    bool published;
  };
  constexpr long long ten_calls = 10 * static_cast<long long>(layout::caller::record_size);
  const Case cases[] = {
      {users, {}, -1, 1, true},
      {calls, {}, -1, 2, true},
      {calls, {"--calls", "3"}, -1, 1, true},
      // Cut short between the seek to the last calls and their reading.
      {calls, {"--calls", "3"}, ten_calls, 2, true},
      {users, {}, -1, 1000, false},
      {calls, {"--calls", "3"}, -1, 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " rewritten " + std::to_string(c.rewrites) + " times");
    write_file(users, user_file());
    write_file(calls, callers_log(40));
    write_file(web + "/user.htm", "yesterday's users");
    write_file(web + "/callers.htm", "yesterday's calls");
    std::vector<std::string> environment = {"LD_PRELOAD=" FAULT_SHIM,
                                            "QUORIX_REWRITE_FILE=" + c.file,
                                            "QUORIX_REWRITE_TIMES=" + std::to_string(c.rewrites),
                                            "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    if (c.keeps >= 0) environment.push_back("QUORIX_REWRITE_KEEPS=" + std::to_string(c.keeps));
    const auto run = publish(c.options, {users, calls, web}, {.environment = environment});
    const std::string said = read_file(errors);
    const std::string page = web + (c.file == users ? "/user.htm" : "/callers.htm");
    if (c.published) {
      EXPECT_EQ(run.exit_status, 0) << said;
      const std::string data = read_file(c.file);
      write_file(
          folder / "last.bbs",
          c.options.empty() ? data : data.substr(data.size() - 3 * layout::caller::record_size));
      EXPECT_EQ(mask_stamp(read_file(page)),
                published_page(c.file == users ? rostrix : caltrix, folder / "last.bbs"));
    } else {
      EXPECT_EQ(run.exit_status, kept_status);
      EXPECT_NE(said.find(c.file + " kept changing"), std::string::npos) << said;
      EXPECT_TRUE(read_file(page).starts_with("yesterday's"));
    }
    EXPECT_EQ(names_in_web(), every_page);
  }
}

// Reading the callers log back from its end, for the last calls, can fail
// after its size was taken: the message gives what happened, never a
// reason left over from an earlier call ("Success").
// A file system that serves fewer bytes than a file's size says, the file
// unchanged: the reading that ended short is no version of the file, and the
// same bytes read again would not tell it.
TEST_F(PublishProgram, AFileServedShortOfItsSizeIsNotPublishedCut) {
  if (!shim_reaches_the_program()) GTEST_SKIP() << shim_unreached;
  std::string many_users;
  for (int user = 0; user < 1000; ++user) {
    sample::append_record(many_users,
                          sample::encode_user({"User " + std::to_string(user), "Town", "", "pw"}));
  }
  write_file(users, many_users);
  write_file(web + "/user.htm", "yesterday's users");
  const auto run =
      publish({}, {users, calls, web}, {.environment = shimmed({"QUORIX_READ_END_AFTER=200000"})});
  EXPECT_EQ(run.exit_status, kept_status);
  EXPECT_NE(read_file(errors).find(users + " ended after 200000 bytes, short of the 460000 its "
                                           "size says, though it did not change; user.htm kept"),
            std::string::npos)
      << read_file(errors);
  EXPECT_EQ(read_file(web + "/user.htm"), "yesterday's users");
}

// A log that grows as fast as it is read is read up to the size it had when
// it was looked at, and no further: the run ends, keeping its page.
TEST_F(PublishProgram, ALogGrowingAsFastAsItIsReadCannotHoldARun) {
  if (!shim_reaches_the_program()) GTEST_SKIP() << shim_unreached;
  write_file(web + "/callers.htm", "yesterday's calls");
  const auto run =
      publish({}, {users, calls, web},
              {.time_limit = 60, .environment = shimmed({"QUORIX_GROW_FILE=" + calls})});
  EXPECT_EQ(run.exit_status, kept_status);
  EXPECT_NE(read_file(errors).find(calls + " kept changing"), std::string::npos)
      << read_file(errors);
  EXPECT_EQ(read_file(web + "/callers.htm"), "yesterday's calls");
}

TEST_F(PublishProgram, CallsThatCannotBeReadBackAreSaidWithTheReason) {
  if (!shim_reaches_the_program()) GTEST_SKIP() << shim_unreached;
  struct Case {
    const char* fault;
    std::string reason;
  };
  const Case cases[] = {
      {"cut", "The file was cut while it was read"},  // its end met before its size
      {"EIO", std::strerror(EIO)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    write_file(web + "/callers.htm", "yesterday's calls");
    const auto run = publish(
        {"--calls", "3"}, {users, calls, web},
        {.environment = {"LD_PRELOAD=" FAULT_SHIM, std::string("QUORIX_PREAD_FAULT=") + c.fault,
                         "QUORIX_PREAD_FAULT_FILE=" + calls,
                         "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"}});
    EXPECT_EQ(run.exit_status, kept_status);
    EXPECT_EQ(read_file(errors),
              "quorix-publish: cannot take the last calls of " + calls + ": " + c.reason +
                  "; callers.htm kept\n"
                  "quorix-publish: index.htm is made with the pages before it, "
                  "and not all of them were published; index.htm not published\n");
    EXPECT_EQ(read_file(web + "/callers.htm"), "yesterday's calls");
    EXPECT_EQ(mask_stamp(read_file(web + "/user.htm")), published_page(rostrix, users));
  }
}

// Runs that overlap take turns in the folder: none takes another's new
// page, none says a page failed that was published.
TEST_F(PublishProgram, OverlappingRunsTakeTurns) {
  std::string many_users;
  std::string their_calls;
  for (int user = 0; user < 3000; ++user) {
    sample::append_record(many_users, sample::encode_user({"User " + std::to_string(user)}));
    sample::append_record(their_calls, sample::encode_call({"User " + std::to_string(user)}));
  }
  write_file(users, many_users);
  write_file(calls, their_calls);
  constexpr int loops = 3;
  constexpr int runs = 8;
  std::vector<std::thread> loopers;
  loopers.reserve(loops);
  std::vector<std::vector<testing_support::ProgramRun>> results(loops);
  for (int loop = 0; loop < loops; ++loop) {
    loopers.emplace_back([&, loop] {
      for (int run = 0; run < runs; ++run) {
        results[static_cast<std::size_t>(loop)].push_back(
            run_program(publisher, {settled_at_once, "--classic", users, calls, web},
                        {.error_file = folder / ("errors" + std::to_string(loop) + ".txt"),
                         .error_appends = true}));
      }
    });
  }
  for (auto& looper : loopers) looper.join();
  for (int loop = 0; loop < loops; ++loop) {
    for (const auto& run : results[static_cast<std::size_t>(loop)]) EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(folder / ("errors" + std::to_string(loop) + ".txt")), "");
  }
  EXPECT_EQ(names_in_web(), every_page);
  EXPECT_EQ(mask_stamp(read_file(web + "/user.htm")), published_page(rostrix, users));
  EXPECT_EQ(mask_stamp(read_file(web + "/callers.htm")), published_page(caltrix, calls));
}

TEST_F(PublishProgram, ARunWaitsForTheRunInTheFolder) {
  if (testing_support::runs_windows_programs()) {
    GTEST_SKIP() << "the run lock is a file here; the Windows program takes a named mutex";
  }
  ASSERT_EQ(publish_all().exit_status, 0);  // the run lock's file made
  // Another run holds the lock for a second.
  const int held = ::open((web + "/" + run_lock_name).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::thread letting_go([held] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::close(held);
  });
  const auto started = std::chrono::steady_clock::now();
  const auto run = publish_all();
  const auto waited = std::chrono::steady_clock::now() - started;
  letting_go.join();
  EXPECT_EQ(run.exit_status, 0) << read_file(errors);
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_EQ(names_in_web(), every_page);
}

// Only the publishing account can hold the run lock: an account that may
// only read the folder cannot.
TEST_F(PublishProgram, OnlyThePublishingAccountHoldsTheRunLock) {
  if (testing_support::runs_windows_programs()) {
    GTEST_SKIP() << "the run lock is a file here; the Windows program takes a named mutex";
  }
  const std::string lock = web + "/" + run_lock_name;
  ASSERT_EQ(publish_all().exit_status, 0);
  struct stat status {};
  ASSERT_EQ(::lstat(lock.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0600u) << "no other account, the web server included, reads it";
  EXPECT_EQ(status.st_uid, ::geteuid());

  // What any reader of the folder can lock: the folder itself. It holds no
  // run off now.
  const int reader = ::open(web.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_EQ(::flock(reader, LOCK_EX), 0);
  auto run = publish_all();
  ::close(reader);
  EXPECT_EQ(run.exit_status, 0) << read_file(errors);

  // A held lock is named in the message, with the process that holds it.
  const int holder = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
  // Expected, not asserted: the descriptor is closed either way.
  EXPECT_EQ(::flock(holder, LOCK_EX), 0);
  EXPECT_EQ(::ftruncate(holder, 0), 0);
  EXPECT_EQ(::pwrite(holder, "4242\n", 5, 0), 5);
  run = publish({"--lock-wait=0.3"}, {users, calls, web});
  ::close(holder);
  EXPECT_EQ(run.exit_status, kept_status);
  EXPECT_NE(read_file(errors).find("another run has been publishing into " + web +
                                   " for 300 milliseconds (" + lock +
                                   " is held by process 4242); user.htm kept and callers.htm kept"),
            std::string::npos)
      << read_file(errors);

  // Whatever else has the lock's name is replaced, never used:
  // shared_web_folder_test.cpp.
}

// A pipe or a device is refused at once, never waited for or read without
// end: it can be neither checked for a whole, unchanging file nor read again.
TEST_F(PublishProgram, APipeOrADeviceIsRefusedWithoutWaiting) {
  if (testing_support::runs_windows_programs()) GTEST_SKIP() << "a Unix FIFO and Unix devices";
  const std::string fifo = folder / "pipe.bbs";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> options;
    std::string user_file;
    std::string callers_log;
    std::string refused;
  };
  const Case cases[] = {
      {{"--calls", "3"}, users, fifo, fifo},
      {{}, users, fifo, fifo},
      {{}, fifo, calls, fifo},
      {{"--all-users"}, users, "/dev/zero", "/dev/zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused + " " + testing::PrintToString(c.options));
    write_file(web + "/callers.htm", "yesterday's calls");
    write_file(web + "/user.htm", "yesterday's users");
    const auto run = publish(c.options, {c.user_file, c.callers_log, web}, {.time_limit = 20});
    EXPECT_EQ(run.exit_status, kept_status);
    const std::string said = read_file(errors);
    EXPECT_NE(said.find(c.refused + " is not a regular file; "), std::string::npos) << said;
    EXPECT_EQ(read_file(web + (c.refused == c.user_file ? "/user.htm" : "/callers.htm")),
              c.refused == c.user_file ? "yesterday's users" : "yesterday's calls");
    EXPECT_EQ(names_in_web(), both_listings);
  }
}

TEST_F(PublishProgram, APageNameThatIsAFolderOrALinkIsNeverWrittenThrough) {
  if (testing_support::runs_windows_programs()) {
    GTEST_SKIP() << "symbolic links made on the Unix side are not Windows links";
  }
  fs::create_directory(web + "/user.htm");
  write_file(folder / "victim.txt", "not a page");
  fs::create_directory(folder / "elsewhere");
  fs::create_symlink(folder / "victim.txt", web + "/callers.htm");
  auto run = publish_all();
  EXPECT_EQ(run.exit_status, kept_status);
  EXPECT_NE(read_file(errors).find(web + "/user.htm"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(web + "/user.htm"));
  EXPECT_TRUE(fs::is_empty(web + "/user.htm"));
  // The link itself is replaced by the page; what it led to is untouched.
  EXPECT_FALSE(fs::is_symlink(web + "/callers.htm"));
  EXPECT_EQ(read_file(folder / "victim.txt"), "not a page");

  fs::remove(web + "/user.htm");
  fs::create_directory_symlink(folder / "elsewhere", web + "/user.htm");
  run = publish_all();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_FALSE(fs::is_symlink(web + "/user.htm"));
  EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
}

TEST_F(PublishProgram, ARunKilledPartWayLeavesYesterdaysPageAndTheNextRunTidiesUp) {
  if (std::getenv("PROGRAM_RUNNER") != nullptr) {
    GTEST_SKIP() << "the slow disk is injected with LD_PRELOAD, which reaches only a program the "
                    "system starts itself";
  }
  write_file(web + "/user.htm", "yesterday's users");
  // A disk that stalls once the first block of the user file is in: the run
  // is killed while its new page is half written. The file holds more than
  // a block, or the run would need no second read.
  std::string users_over_a_block;
  while (users_over_a_block.size() <= std::size_t{256} * 1024) users_over_a_block += user_file();
  write_file(users, users_over_a_block);
  const auto killed =
      publish({}, {users, calls, web},
              {.time_limit = 1,
               .environment = {"LD_PRELOAD=" FAULT_SHIM, "QUORIX_READ_STALL_AFTER=1",
                               "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"}});
  EXPECT_GE(killed.exit_status, 1000);  // ended by a signal
  EXPECT_EQ(read_file(web + "/user.htm"), "yesterday's users");
  const auto left = names_in_web();
  EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](const std::string& name) {
    return name.starts_with(".user.htm.");
  })) << "the killed run's new file";

  const auto next = publish_all();
  EXPECT_EQ(next.exit_status, 0);
  EXPECT_EQ(names_in_web(), every_page);
  EXPECT_EQ(mask_stamp(read_file(web + "/user.htm")), published_page(rostrix, users));
}

// The same users give the same pages whichever build of the BBS wrote them.
TEST_F(PublishProgram, EitherLayoutOfTheSameUsersGivesTheSamePages) {
  const auto every_user = testing_support::random_users(30, 300);
  std::string calls_of_users;
  for (const sample::User& user : every_user) {
    const std::string& name = user.name.size() % 2 == 0 ? user.name : user.alias;
    sample::append_record(calls_of_users, sample::encode_call({name, user.location, 1, 2, 3}));
  }
  write_file(calls, calls_of_users);
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--all-users"}}) {
    SCOPED_TRACE(testing::PrintToString(options));
    std::string published[2];
    std::string reported[2];
    for (int i = 0; i < 2; ++i) {
      std::string file;
      for (const sample::User& user : every_user) {
        sample::append_user(file, *layout::user::layouts[i], user);
      }
      write_file(users, file);
      const auto run = publish_all(options);
      EXPECT_EQ(run.exit_status, 0) << read_file(errors);
      published[i] =
          mask_stamp(read_file(web + "/user.htm")) + mask_stamp(read_file(web + "/callers.htm"));
      reported[i] = report_page(rostrix, users);
    }
    EXPECT_EQ(published[0], published[1]);
    EXPECT_EQ(reported[0], reported[1]);
  }
}

// A user file of either layout given as the callers log, with the files
// swapped or the user file given twice: the Callers Log is never made of it,
// and no piece of a password reaches the web folder or a message.
TEST_F(PublishProgram, AUserFileOfEitherLayoutIsNeverTheCallersLog) {
  const std::string password = "ubyblzttttdqbua";
  const auto shows_password = [&](const std::string& text) {
    for (std::size_t at = 0; at + 4 <= password.size(); ++at) {
      if (text.find(password.substr(at, 4)) != std::string::npos) return true;
    }
    return false;
  };
  for (const layout::Layout* records : layout::user::layouts) {
    for (const int count : {1, 31, 32, 64, 96}) {
      for (const std::size_t part : {std::size_t{0}, records->record_size / 2}) {
        std::string file;
        for (int user = 0; user < count; ++user) {
          sample::append_user(file, *records, {"Name", "Place", "Alias", password});
        }
        file += std::string(part, 'x');
        write_file(users, file);
        write_file(calls, callers_log(3));
        struct Case {
          const char* what;
          std::string user_file;
          const char* said;
        };
        const Case cases[] = {
            {"swapped", calls,
             "user.bbs is a user file, not a callers log (were the two files given the wrong way "
             "round?); callers.htm not published"},
            {"given twice", users,
             "user.bbs is a user file, not a callers log (the user file was given twice); "
             "callers.htm not published"},
        };
        for (const Case& c : cases) {
          SCOPED_TRACE(testing::Message() << count << " users of " << records->record_size
                                          << " bytes and " << part << ", " << c.what);
          fs::remove_all(web);
          fs::create_directory(web);
          const auto run = publish({"--all-users", "--raw"}, {c.user_file, users, web});
          const std::string said = read_file(errors);
          EXPECT_EQ(run.exit_status, kept_status);
          EXPECT_NE(said.find(c.said), std::string::npos) << said;
          EXPECT_FALSE(fs::exists(web + "/callers.htm"));
          EXPECT_FALSE(shows_password(said)) << said;
          for (const auto& entry : fs::directory_iterator(web)) {
            EXPECT_FALSE(shows_password(read_file(entry.path().string()))) << entry.path();
          }
          EXPECT_EQ(read_file(users), file);
          EXPECT_EQ(read_file(calls), callers_log(3));
        }
      }
    }
  }
}

// A user file whose head was lost (zeroed, or another file's bytes in its
// place) keeps its other records where the BBS wrote them, each with its
// length mark. Given as the callers log, by whatever options, its page is
// never published, nor anything of it: refused by its head when the head
// shows it, else once the calls read for the page show it (or, with --calls,
// the calls before the last ones), yesterday's page kept.
TEST_F(PublishProgram, AUserFileWhoseHeadWasLostIsNeverTheCallersLog) {
  const std::string password = "ubyblzttttdqbua";
  const auto shows_password = [&](const std::string& text) {
    for (std::size_t at = 0; at + 4 <= password.size(); ++at) {
      if (text.find(password.substr(at, 4)) != std::string::npos) return true;
    }
    return false;
  };
  constexpr std::size_t head = std::size_t{64} * 1024;
  struct Damage {
    const char* what;
    std::string lost_head;
  };
  const Damage damages[] = {
      {"the first 4 KiB zeroed", std::string(4096, '\0')},
      {"the first 64 KiB zeroed", std::string(head, '\0')},
      {"only the records past 64 KiB users'", callers_log(head / 128)},
  };
  const std::vector<std::string> option_sets[] = {{},
                                                  {"--all-users", "--raw"},
                                                  {"--calls", "5"},
                                                  {"--all-users", "--raw", "--calls", "5"},
                                                  {"--no-front-page", "--calls", "5"}};
  for (const layout::Layout* records : layout::user::layouts) {
    for (const Damage& damage : damages) {
      const std::string file =
          testing_support::user_file_with_head_replaced(*records, 1984, password, damage.lost_head);
      // The run starts at the first mark left whole.
      const std::size_t mark = records->offset_of(layout::user::length_mark);
      std::size_t first = mark;
      while (first < damage.lost_head.size()) first += records->record_size;
      const std::string said_rule =
          calls + " is a user file, not a callers log: 3 of its " +
          std::to_string(records->record_size) +
          "-byte user records in a row carry the length mark 23 (at bytes " +
          std::to_string(first) + ", " + std::to_string(first + records->record_size) + " and " +
          std::to_string(first + 2 * records->record_size) + ")" +
          (damage.lost_head.size() < head ? " (both files given are user files)" : "") +
          "; callers.htm kept";
      for (const std::vector<std::string>& options : option_sets) {
        SCOPED_TRACE(testing::Message() << records->record_size << "-byte users, " << damage.what
                                        << ", " << testing::PrintToString(options));
        write_file(calls, file);
        fs::remove_all(web);
        fs::create_directory(web);
        write_file(web + "/callers.htm", "yesterday's calls");
        const auto run = publish_all(options);
        const std::string said = read_file(errors);
        EXPECT_EQ(run.exit_status, kept_status);
        EXPECT_NE(said.find(said_rule), std::string::npos) << said;
        EXPECT_FALSE(shows_password(said)) << said;
        EXPECT_EQ(read_file(web + "/callers.htm"), "yesterday's calls");
        // The User Listing is published; nothing else is left behind.
        EXPECT_EQ(names_in_web(), both_listings);
        for (const auto& entry : fs::directory_iterator(web)) {
          EXPECT_FALSE(shows_password(read_file(entry.path().string()))) << entry.path();
        }
        EXPECT_EQ(read_file(calls), file);
      }
    }
  }
  // A callers log given as the user file: the user file's page says the
  // callers log given is a user file, by the same rule.
  write_file(calls, testing_support::user_file_with_head_replaced(
                        layout::user::packed, 1984, password, std::string(4096, '\0')));
  const std::string real_log = folder / "real-callers.bbs";
  write_file(real_log, callers_log(40));
  const auto run = publish({"--all-users", "--raw"}, {real_log, calls, web});
  EXPECT_EQ(run.exit_status, kept_status);
  EXPECT_NE(read_file(errors).find(real_log +
                                   " is not a user file of this BBS: its first record carries the "
                                   "length mark 23 neither at byte 161 (460-byte user records) nor "
                                   "at byte 163 (468-byte user records), and the callers log given "
                                   "is a user file (were the two files given the wrong way "
                                   "round?); user.htm kept"),
            std::string::npos)
      << read_file(errors);
}

// Every callers log the BBS wrote, and its calls repeated past the head the
// rule looks at, is published as a callers log.
TEST_F(PublishProgram, EveryLogTheBbsWroteIsPublished) {
  std::string all_calls;
  for (const char* moment : {"online-1", "after-logoff", "online-hidden", "alias-system",
                             "task0-online", "crash-killed"}) {
    all_calls += read_file(BBS_WRITTEN "/callers-" + std::string(moment) + ".bbs");
  }
  std::string repeated;
  while (repeated.size() < std::size_t{256} * 1024) repeated += all_calls;
  for (const std::string& log : {all_calls, repeated}) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--all-users", "--raw"},
          std::vector<std::string>{"--all-users", "--raw", "--calls", "5"}}) {
      SCOPED_TRACE(testing::Message() << log.size() << " " << testing::PrintToString(options));
      write_file(calls, log);
      const auto run = publish_all(options);
      EXPECT_EQ(run.exit_status, 0) << read_file(errors);
      EXPECT_NE(read_file(web + "/callers.htm").find("Alice Online"), std::string::npos);
    }
  }
}

// The BBS marks every user record: a file whose first record names a layout
// but whose records are not all marked in it is no user file of that layout,
// and read in it could show bytes of passwords.
TEST_F(PublishProgram, AUserFileWhoseRecordsAreNotAllMarkedIsNotPublished) {
  const std::string password = "ubyblzttttdqbua";
  const auto users_of = [&](const layout::Layout& records, int count) {
    std::string file;
    for (int user = 0; user < count; ++user) {
      sample::append_user(file, records,
                          {"User " + std::to_string(user), "Place", "Alias", password});
    }
    return file;
  };
  // The Unix port's records with 23 at byte 161 as well, which names the other
  // layout: 115 of them are a whole number of 460-byte records too.
  std::string both_marks = users_of(layout::user::unix_port, 115);
  both_marks[layout::user::packed.offset_of(layout::user::length_mark)] =
      static_cast<char>(layout::user::length_mark_value);
  // A record of the DOS, OS/2 and Windows layout whose mark is gone.
  std::string one_unmarked = users_of(layout::user::packed, 3);
  one_unmarked[layout::user::packed.record_size +
               layout::user::packed.offset_of(layout::user::length_mark)] = 0;
  struct Case {
    const char* what;
    std::string file;
    const char* said;
  };
  const Case cases[] = {
      {"both marks", both_marks, "116 of its 460-byte records"},
      {"one record unmarked", one_unmarked, "1 of its 460-byte records"},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--all-users", "--raw"}}) {
      SCOPED_TRACE(testing::Message() << c.what << " " << testing::PrintToString(options));
      write_file(users, c.file);
      write_file(web + "/user.htm", "yesterday's users");
      const auto run = publish_all(options);
      const std::string said = read_file(errors);
      EXPECT_EQ(run.exit_status, kept_status);
      EXPECT_NE(said.find(users +
                          " is not wholly a user file of this BBS: the length mark its first "
                          "record carries is missing from " +
                          c.said + "; user.htm kept"),
                std::string::npos)
          << said;
      EXPECT_EQ(read_file(web + "/user.htm"), "yesterday's users");
      for (const auto& entry : fs::directory_iterator(web)) {
        if (entry.path().filename() == run_lock_name) continue;
        EXPECT_EQ(read_file(entry.path().string()).find(password.substr(0, 4)), std::string::npos)
            << entry.path();
      }
    }
  }
}

// The front page

// The run's moment, fixed: the day after the bundled samples' newest call.
constexpr char run_moment[] = "--now=1998-06-16 12:00:00";

// The value of the front page's number `id`, as its cell shows it.
std::string number_shown(const std::string& page, const std::string& id) {
  const std::string start = "id=\"" + id + "\">";
  const std::size_t at = page.find(start);
  if (at == std::string::npos) return "none";
  return page.substr(at + start.size(), page.find('<', at) - at - start.size());
}

// The charts and numbers count every call of a listed user in the log,
// however few calls the Callers Log shows; with --all-users, every call.
TEST_F(PublishProgram, TheFrontPageCountsEveryCallOfAListedUser) {
  using layout::user::not_in_user_list;
  std::string all_users;
  sample::append_record(all_users, sample::encode_user({"Ann Listed", "Oslo", "Ann"}));
  sample::append_record(all_users, sample::encode_user({"Hugo Hidden", "Rome", "Shadow", "", 0, 0,
                                                        0, 0, not_in_user_list}));
  write_file(users, all_users);
  struct Call {
    const char* name;
    int day;  // of June 1998; the run is on the 16th at noon
    int hour;
  };
  const Call every_call[] = {
      {"Ann Listed", 1, 9},   {"Shadow", 10, 9},      {"Ann Listed", 10, 9},
      {"Ann Listed", 15, 13}, {"hugo hidden", 16, 8}, {"Ann Listed", 16, 11},
      {"Ann Listed", 16, 13},  // after the run
  };
  std::string log;
  for (const Call& call : every_call) {
    sample::append_record(
        log, sample::encode_call({call.name, "Oslo", sample::pack_date(1998, 6, call.day),
                                  sample::pack_time(call.hour, 0, 0)}));
  }
  write_file(calls, log);
  struct Case {
    std::vector<std::string> options;
    const char* users_listed;
    const char* calls_in_log;
    const char* last_day;
    const char* last_week;
  };
  const Case cases[] = {
      {{}, "1", "5", "2", "3"},
      {{"--calls", "1"}, "1", "5", "2", "3"},
      {{"--all-users"}, "2", "7", "3", "5"},
  };
  std::string every_listed_call_page;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> options = c.options;
    options.emplace_back(run_moment);
    const auto run = publish(options, {users, calls, web});
    EXPECT_EQ(run.exit_status, 0) << read_file(errors);
    const std::string page = read_file(web + "/index.htm");
    EXPECT_EQ(number_shown(page, "users-listed"), c.users_listed);
    EXPECT_EQ(number_shown(page, "calls-in-log"), c.calls_in_log);
    EXPECT_EQ(number_shown(page, "calls-last-day"), c.last_day);
    EXPECT_EQ(number_shown(page, "calls-last-week"), c.last_week);
    if (c.options.empty()) every_listed_call_page = page;
    if (c.options.size() == 2) {
      EXPECT_EQ(page, every_listed_call_page);
      EXPECT_EQ(page.find("Shadow"), std::string::npos);
    }
  }
}

// A name that a hidden or deleted user has too, as name or alias, is shown
// for nobody: the calls under it may be his. Neither the Callers Log nor the
// front page's last callers shows them, their names or their cities, and the
// front page does not count them; the listed users' other names are shown.
TEST_F(PublishProgram, ANameALeftOutUserHasTooIsShownForNobody) {
  using layout::user::deleted;
  using layout::user::not_in_user_list;
  const sample::User every_user[] = {
      {"Ann Listed", "Oslo", "Annie"},
      {"annie", "Rome", "Hidey", "", 0, 0, 0, 0, not_in_user_list},  // a listed user's alias
      {"Bob Listed", "Kiev", "Bobby"},
      {"Dora Deleted", "Lima", "BOB LISTED", "", 0, 0, 0, 0, 0, deleted},  // a listed one's name
  };
  struct Call {
    const char* name;
    const char* city;
    bool shown;
  };
  // The calls not shown come last, where the front page's last callers are.
  const Call every_call[] = {
      {"Ann Listed", "Shown Harbour", true}, {"Bobby", "Shown Lake", true},
      {"ANN LISTED", "Shown Hill", true},    {"Annie", "Hidden Cove", false},
      {"aNNIE", "Hidden Bay", false},        {"Bob Listed", "Deleted Dale", false},
      {"bob listed", "Deleted Glen", false},
  };
  for (const layout::Layout* records : layout::user::layouts) {
    SCOPED_TRACE(testing::Message() << records->record_size << "-byte user records");
    std::string user_records;
    for (const sample::User& user : every_user) sample::append_user(user_records, *records, user);
    write_file(users, user_records);
    std::string log;
    for (const Call& call : every_call) {
      sample::append_record(log, sample::encode_call({call.name, call.city}));
    }
    write_file(calls, log);
    const auto run = publish_all();
    EXPECT_EQ(run.exit_status, 0) << read_file(errors);
    const std::string callers_page = read_file(web + "/callers.htm");
    const std::string front_page = read_file(web + "/index.htm");
    for (const Call& call : every_call) {
      SCOPED_TRACE(call.name);
      const std::string cell = std::string(">").append(call.name).append("<");
      for (const std::string* page : {&callers_page, &front_page}) {
        EXPECT_EQ(page->find(cell) != std::string::npos, call.shown);
        EXPECT_EQ(page->find(call.city) != std::string::npos, call.shown);
      }
    }
    EXPECT_EQ(number_shown(front_page, "calls-in-log"), "3");
  }
}

// The page cut at its markup: each tag ('<' to '>') and each text between
// two, its character references read back. An '&' that starts none, or a
// '>' outside a tag, is read as "[bare &]" or "[bare >]": page text holds
// markup characters only as references.
struct PageParts {
  std::vector<std::string> tags;
  std::vector<std::string> texts;
};

PageParts cut_at_markup(const std::string& page) {
  constexpr std::pair<std::string_view, char> references[] = {
      {"&amp;", '&'},  {"&lt;", '<'},    {"&gt;", '>'},    {"&quot;", '"'},
      {"&#39;", '\''}, {"&#x27;", '\''}, {"&apos;", '\''},
  };
  PageParts parts;
  std::string text;
  for (std::size_t at = 0; at < page.size();) {
    if (page[at] == '<') {
      const std::size_t end = std::min(page.find('>', at), page.size() - 1);
      parts.texts.push_back(std::exchange(text, {}));
      parts.tags.push_back(page.substr(at, end + 1 - at));
      at = end + 1;
    } else if (page[at] == '&') {
      const auto* reference =
          std::find_if(std::begin(references), std::end(references), [&](const auto& known) {
            return page.compare(at, known.first.size(), known.first) == 0;
          });
      if (reference == std::end(references)) {
        text += "[bare &]";
        ++at;
      } else {
        text += reference->second;
        at += reference->first.size();
      }
    } else if (page[at] == '>') {
      text += "[bare >]";
      ++at;
    } else {
      text += page[at++];
    }
  }
  parts.texts.push_back(text);
  return parts;
}

// Every text the front page fills from data (the last callers' names and
// cities, the board's name in the title and the heading) is page text,
// whatever markup it holds: the page's tags are those of a page of plain
// names, and each such text reads back as given, the records' CP437 letters
// in UTF-8.
TEST_F(PublishProgram, EveryTextTheFrontPageFillsFromDataIsEscaped) {
  struct Filled {
    std::string plain;
    std::string given;  // as the records hold it, or --board
    std::string shown;  // as the page reads back, UTF-8
  };
  const auto from_cp437 = [](const std::string& text) { return iconv_to_utf8(text, "CP437"); };
  const std::string board =
      "<i>Ann's</i> & \"Bob's\" &lt;\xC3\x9C"
      "ber>";
  const Filled board_name{"Plain Board", board, board};
  const std::vector<std::pair<std::string, std::string>> callers = {
      {"<script>alert('x')</script>", "<b>K\x94ln</b> & 'Bonn'"},
      {"Tom & \"Jerry\" &lt;\x81<", "a > b & c=\"d\" \x9A>"},
      {"\"><img src=x onerror=alert(1)>", "'&amp;'\xE1<"},
  };
  std::vector<Filled> names_and_cities;
  for (std::size_t at = 0; at < callers.size(); ++at) {
    const std::string number = std::to_string(at);
    const auto& [name, city] = callers[at];
    names_and_cities.push_back({"Plain Name " + number, name, from_cp437(name)});
    names_and_cities.push_back({"Plain City " + number, city, from_cp437(city)});
  }
  const auto front_page = [&](std::string Filled::*text) {
    std::string user_records;
    std::string log;
    for (std::size_t at = 0; at + 1 < names_and_cities.size(); at += 2) {
      const std::string& name = names_and_cities[at].*text;
      const std::string& city = names_and_cities[at + 1].*text;
      sample::append_record(user_records, sample::encode_user({name, city}));
      sample::append_record(log, sample::encode_call({name, city}));
    }
    write_file(users, user_records);
    write_file(calls, log);
    const auto run = publish({"--board", board_name.*text, run_moment}, {users, calls, web});
    EXPECT_EQ(run.exit_status, 0) << read_file(errors);
    return cut_at_markup(read_file(web + "/index.htm"));
  };
  const PageParts plain = front_page(&Filled::plain);
  const PageParts given = front_page(&Filled::given);
  for (std::size_t at = 0; at < std::max(plain.tags.size(), given.tags.size()); ++at) {
    const auto tag = [&](const PageParts& parts) {
      return at < parts.tags.size() ? parts.tags[at] : "(none)";
    };
    ASSERT_EQ(tag(given), tag(plain)) << "tag " << at;
  }
  std::map<std::string, std::string> shown_for = {{board_name.plain, board_name.shown}};
  for (const Filled& filled : names_and_cities) shown_for[filled.plain] = filled.shown;
  std::size_t texts_filled = 0;
  for (std::size_t at = 0; at < plain.texts.size(); ++at) {
    const auto filled = shown_for.find(plain.texts[at]);
    if (filled != shown_for.end()) ++texts_filled;
    EXPECT_EQ(given.texts[at], filled != shown_for.end() ? filled->second : plain.texts[at])
        << "text " << at;
  }
  // The board's name twice, and each caller's name and city.
  EXPECT_EQ(texts_filled, 2 + names_and_cities.size());
}

// An index.htm that is not ours is the operator's own: left alone, as
// --no-front-page leaves every index.htm, with nothing said.
TEST_F(PublishProgram, AnOperatorsOwnFrontPageIsLeftAlone) {
  const std::string operators_own = "<html><body>Welcome to my board</body></html>\n";
  const std::string yesterdays_own =
      "<html>\r\n<head>\r\n" + our_generator_line + "\r\n</head>yesterday's</html>\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::optional<std::string> before;  // nothing: no index.htm
    bool replaced;
  };
  const Case cases[] = {
      {"the operator's own", {}, operators_own, false},
      {"an empty file", {}, "", false},
      {"ours from yesterday", {}, yesterdays_own, true},
      {"none yet", {}, std::nullopt, true},
      {"ours, with --no-front-page", {"--no-front-page"}, yesterdays_own, false},
      {"none, with --no-front-page", {"--no-front-page"}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(web + "/index.htm");
    if (c.before) write_file(web + "/index.htm", *c.before);
    const auto run = publish_all(c.options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(errors), "");
    if (c.replaced) {
      EXPECT_TRUE(read_file(web + "/index.htm").starts_with("<!DOCTYPE html>\r\n"));
    } else if (c.before) {
      EXPECT_EQ(read_file(web + "/index.htm"), *c.before);
    } else {
      EXPECT_FALSE(fs::exists(web + "/index.htm"));
    }
    EXPECT_EQ(mask_stamp(read_file(web + "/user.htm")), published_page(rostrix, users));
  }
}

// When a listing is kept from yesterday, so is the front page that links
// to it; the operator's own is not spoken of.
TEST_F(PublishProgram, AListingKeptKeepsTheFrontPage) {
  const std::string yesterdays = "<html>" + our_generator_line + "yesterday's</html>";
  write_file(web + "/index.htm", yesterdays);
  auto run = publish({}, {folder / "missing.bbs", calls, web});
  EXPECT_EQ(run.exit_status, kept_status);
  EXPECT_NE(read_file(errors).find("quorix-publish: index.htm is made with the pages before it, "
                                   "and not all of them were published; index.htm kept\n"),
            std::string::npos)
      << read_file(errors);
  EXPECT_EQ(read_file(web + "/index.htm"), yesterdays);

  write_file(web + "/index.htm", "the operator's own");
  run = publish({}, {folder / "missing.bbs", calls, web});
  EXPECT_EQ(run.exit_status, kept_status);
  EXPECT_EQ(read_file(errors).find("index.htm"), std::string::npos) << read_file(errors);
  EXPECT_EQ(read_file(web + "/index.htm"), "the operator's own");
}

// The front page is UTF-8 in every mode, its names converted from the
// board's code page (CP437 for --raw, whose listings keep the bytes).
TEST_F(PublishProgram, TheFrontPageIsUtf8InEveryMode) {
  struct Case {
    std::vector<std::string> options;
    std::string name_shown;
    std::string listing_shows;
  };
  // The last call, the 40th, is Renée Lefèbvre's, as each code page reads it.
  const std::string cp437_in_utf8 =
      "Ren\xC3\xA9"
      "e Lef\xC3\xA8"
      "bvre";
  const std::string cp866_in_utf8 =
      "Ren\xD0\x92"
      "e Lef\xD0\x9A"
      "bvre";
  const std::string as_stored =
      "Ren\x82"
      "e Lef\x8A"
      "bvre";
  const Case cases[] = {
      {{}, cp437_in_utf8, cp437_in_utf8},
      {{"--raw"}, cp437_in_utf8, as_stored},
      {{"--codepage", "CP850"}, cp437_in_utf8, cp437_in_utf8},
      {{"--codepage", "CP866"}, cp866_in_utf8, cp866_in_utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    const auto run = publish_all(c.options);
    EXPECT_EQ(run.exit_status, 0) << read_file(errors);
    const std::string page = read_file(web + "/index.htm");
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(page.find("<td>" + c.name_shown + "</td>"), std::string::npos) << page;
    EXPECT_NE(read_file(web + "/callers.htm").find(c.listing_shows), std::string::npos);
  }
}

// The board's name is shown as given, markup as text; a name no page can
// show is a wrong command line.
TEST_F(PublishProgram, TheBoardsNameHeadsTheFrontPage) {
  auto run =
      publish_all({"--board=Ann & <Bob>'s \xC3\x9C"
                   "berBBS"});
  EXPECT_EQ(run.exit_status, 0) << read_file(errors);
  const std::string page = read_file(web + "/index.htm");
  EXPECT_NE(page.find("<title>Ann &amp; &lt;Bob&gt;'s \xC3\x9C"
                      "berBBS</title>"),
            std::string::npos);
  EXPECT_NE(page.find("<h1>Ann &amp; &lt;Bob&gt;'s \xC3\x9C"
                      "berBBS</h1>"),
            std::string::npos);
  EXPECT_NE(publish_all().exit_status, usage_status);
  EXPECT_NE(read_file(web + "/index.htm").find("<h1>BBS</h1>"), std::string::npos);

  // Not UTF-8: a latin-1 letter, a UTF-16 surrogate, an overlong '/' (a
  // Windows program is given its arguments in UTF-16, always well formed).
  std::vector<std::string> unshowable = {"", "two\nlines"};
  if (!testing_support::runs_windows_programs()) {
    unshowable.insert(unshowable.end(), {"caf\xE9", "\xED\xA0\x80", "\xC0\xAF"});
  }
  for (const std::string& name : unshowable) {
    SCOPED_TRACE(testing::PrintToString(name));
    fs::remove_all(web);
    fs::create_directory(web);
    run = publish_all({"--board", name});
    EXPECT_EQ(run.exit_status, usage_status);
    EXPECT_TRUE(names_in_web().empty());
  }
}

}  // namespace
