// The board's site as a visitor is served it: the three pages in one look,
// byte for byte for the bundled samples, and what each shows (the users by
// name, the calls newest first, no password and no security level unless
// asked, the board's addresses, the same navigation, the board's name in
// every title and heading).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "node_fixtures.h"
#include "publish_runs.h"
#include "record_builder.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace publish_runs;  // NOLINT(google-build-using-namespace): the tests' own helpers
using testing_support::read_file;
using testing_support::run_program;
using testing_support::ScratchFolder;
using testing_support::write_file;

// The run's moment, fixed with its UTC offset: the day after the bundled
// samples' newest call, in a zone two hours ahead of UTC.
constexpr char run_moment[] = "--now=1998-06-16 12:00:00+02:00";

const std::vector<std::string> site_pages = {"index.htm", "user.htm", "callers.htm"};

// The texts of one column of a listing's rows, top to bottom.
std::vector<std::string> column_of(const std::string& page, std::size_t column) {
  std::vector<std::string> texts;
  const std::size_t body = page.find("<tbody>");
  for (std::size_t row = page.find("<tr>", body); row != std::string::npos;
       row = page.find("<tr>", row + 1)) {
    std::size_t cell = row;
    for (std::size_t at = 0; at <= column; ++at) cell = page.find("<td>", cell + 1);
    const std::size_t start = cell + 4;
    texts.push_back(page.substr(start, page.find("</td>", start) - start));
  }
  return texts;
}

class SitePages : public testing::Test {
 protected:
  SitePages() { fs::create_directory(web); }

  testing_support::ProgramRun publish(std::vector<std::string> options) {
    options.insert(options.begin(), {"--settle-time=0", run_moment});
    options.insert(options.end(), {users, calls, web});
    return run_program(publisher, options, {.error_file = errors});
  }
  std::string page(const std::string& name) const { return read_file(web + "/" + name); }

  void write_users(const std::vector<sample::User>& records) {
    std::string bytes;
    for (const sample::User& user : records)
      sample::append_record(bytes, sample::encode_user(user));
    write_file(users, bytes);
  }
  void write_calls(const std::vector<sample::Call>& records) {
    std::string bytes;
    for (const sample::Call& call : records)
      sample::append_record(bytes, sample::encode_call(call));
    write_file(calls, bytes);
  }

  ScratchFolder folder;
  std::string web = folder / "web";
  std::string users = SAMPLE_DATA "/user.bbs";
  std::string calls = SAMPLE_DATA "/callers.bbs";
  std::string errors = folder / "errors.txt";
};

// The bundled samples' site, byte for byte, on a fixed day. Remade, when
// the samples or the look change, with the options below and read through.
TEST_F(SitePages, TheSamplesSiteIsAsExpected) {
  const auto run =
      publish({"--board", "The Sample Board", "--address", "telnet://bbs.example.org:2323",
               "--address", "ssh://bbs@bbs.example.org"});
  EXPECT_EQ(run.exit_status, 0) << read_file(errors);
  EXPECT_EQ(read_file(errors), "");
  for (const std::string& name : site_pages) {
    SCOPED_TRACE(name);
    EXPECT_EQ(page(name), read_file(EXPECTED_SITE "/" + name));
  }
}

// The classic listings, as the report programs make them, in UTF-8 or as
// stored (--raw), stamped with the run's one moment; the front page the
// site's in every mode.
TEST_F(SitePages, TheClassicListingsAreTheReportProgramsPages) {
  struct Case {
    std::vector<std::string> options;
    bool utf8;
  } cases[] = {{{"--classic"}, true}, {{"--raw"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.front());
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--board", "The Sample Board"});
    ASSERT_EQ(publish(options).exit_status, 0) << read_file(errors);
    for (const char* name : {"user.htm", "callers.htm"}) {
      SCOPED_TRACE(name);
      const std::string classic = read_file(EXPECTED_SITE "/classic/" + std::string(name));
      if (c.utf8) {
        EXPECT_EQ(page(name), classic);
      } else {
        EXPECT_TRUE(page(name).starts_with("<html>\r\n\r\n<head>\r\n<meta name=\"GENERATOR\""));
        EXPECT_NE(page(name).find("06/16/98 12:00:00"), std::string::npos);
      }
    }
    EXPECT_TRUE(page("index.htm").starts_with("<!DOCTYPE html>\r\n<html lang=\"en\">"));
    EXPECT_NE(page("index.htm").find("<meta charset=\"utf-8\">"), std::string::npos);
  }
}

// The BBS's system folder of the bundled samples' board at the run's
// moment (10:00 UTC): callers on line at nine nodes, listed or not, one for
// six hours; task 0's last caller gone; three nodes' statistics, of either
// time_t, one of them last called yesterday. The names in upper, lower and
// mixed case.
void write_sample_system_folder(const std::string& folder) {
  namespace node = layout::node;
  using node_fixtures::last_user_file;
  using node_fixtures::statistics_file;
  using node_fixtures::utc_seconds;
  using node_fixtures::write_on_line_file;
  fs::create_directory(folder);
  const auto at = [&folder](const char* name) { return folder + "/" + name; };
  struct OnLine {
    const char* active;
    const char* last_user;
    std::string record;
    int hour, minute;  // UTC
  };
  const OnLine on_line[] = {
      // Listed: markup in the alias; CP437 letters in a 468-byte record.
      {"active01.bbs", "lastus01.bbs",
       last_user_file({.name = "Mark Hollis", .alias = "<b>Sysop</b>", .password = "trustno1"}), 9,
       42},
      {"ACTIVE02.BBS", "LASTUS02.BBS",
       last_user_file<layout::user::unix_port>(
           {.name = "Ren\202e Lef\212bvre", .alias = "Tom & Jerry", .password = "cheese"}),
       9, 5},
      // Hidden, and deleted.
      {"active03.bbs", "lastus03.bbs",
       last_user_file({.name = "Greta Lindqvist", .alias = "Recluse", .password = "alone"}), 9, 30},
      {"active04.bbs", "lastus04.bbs",
       last_user_file({.name = "Nigel Farnsworth", .alias = "Lurker", .password = "gone4good"}), 9,
       59},
      // Named as the hidden user's alias; no user of the user file.
      {"active05.bbs", "lastus05.bbs", last_user_file({.name = "Recluse"}), 8, 0},
      {"active0a.bbs", "lastus0a.bbs", last_user_file({.name = "Stranger Danger"}), 8, 1},
      // On line for six hours: a node killed on line, perhaps.
      {"ACTIVE1F.BBS", "lastus1f.bbs", last_user_file({.name = "Guest"}), 4, 0},
      {"Activeff.Bbs", "LastusFF.bbs",
       last_user_file({.name = "J\201rgen M\201ller", .alias = "Kraftwerk"}), 9, 59},
  };
  for (const OnLine& node : on_line) {
    write_on_line_file(at(node.active), utc_seconds(1998, 6, 16, node.hour, node.minute));
    write_file(at(node.last_user), node.record);
  }
  write_file(at("lastuser.bbs"), last_user_file({.name = "Mark Hollis", .password = "trustno1"}));
  write_file(at("bbstat00.bbs"),
             statistics_file<node::WideTime>({.calls = 1000,
                                              .messages_written = 250,
                                              .began = utc_seconds(1996, 7, 8, 0, 0),
                                              .downloaded_kilobytes = 40960,
                                              .uploaded_kilobytes = 1024,
                                              .calls_that_day = 5,
                                              .day = sample::pack_date(1998, 6, 16),
                                              .last_caller = "Greta Lindqvist"}));
  write_file(at("BBSTAT01.BBS"),
             statistics_file<node::NarrowTime>({.calls = 300,
                                                .messages_written = 20,
                                                .began = utc_seconds(1997, 1, 1, 0, 0),
                                                .downloaded_kilobytes = 5000,
                                                .uploaded_kilobytes = 300,
                                                .calls_that_day = 2,
                                                .day = sample::pack_date(1998, 6, 16),
                                                .last_caller = "Nigel Farnsworth"}));
  write_file(at("bbstat02.bbs"),
             statistics_file<node::WideTime>({.calls = 42,
                                              .messages_written = 1,
                                              .began = utc_seconds(1998, 6, 1, 0, 0),
                                              .calls_that_day = 7,
                                              .day = sample::pack_date(1998, 6, 15),
                                              .last_caller = "Recluse"}));
}

// With the BBS's system folder, the front page says who is on line and the
// board's totals, byte for byte; the listings are as without it. No
// password, and no name of a user left out, reaches a page from the node
// files. Remade, when the samples or the look change, as the golden front
// page without them, with --system-folder added.
TEST_F(SitePages, TheSamplesFrontPageWithTheNodesIsAsExpected) {
  const std::string system = folder / "system";
  write_sample_system_folder(system);
  const auto run =
      publish({"--board", "The Sample Board", "--address", "telnet://bbs.example.org:2323",
               "--address", "ssh://bbs@bbs.example.org", "--system-folder", system});
  EXPECT_EQ(run.exit_status, 0) << read_file(errors);
  EXPECT_EQ(read_file(errors), "");
  EXPECT_EQ(page("index.htm"), read_file(EXPECTED_SITE "/index_with_nodes.htm"));
  EXPECT_EQ(page("user.htm"), read_file(EXPECTED_SITE "/user.htm"));
  EXPECT_EQ(page("callers.htm"), read_file(EXPECTED_SITE "/callers.htm"));
  const std::string on_line = page("index.htm").substr(page("index.htm").find("On line now"));
  const std::string nodes = on_line.substr(0, on_line.find("Last callers"));
  for (const char* never : {"trustno1", "cheese", "alone", "gone4good", "Greta", "Recluse", "Nigel",
                            "Lurker", "Stranger"}) {
    EXPECT_EQ(nodes.find(never), std::string::npos) << never;
  }
}

// A node file the BBS cannot have written is said, each on a line of its
// own, and every page published all the same (exit 0): the node's caller
// as "a caller", its statistics left out of the totals.
TEST_F(SitePages, AMalformedNodeFileIsSaidAndEveryPagePublished) {
  const std::string system = folder / "system";
  fs::create_directory(system);
  node_fixtures::write_on_line_file(system + "/active01.bbs", 900000000);
  write_file(system + "/lastus01.bbs",
             node_fixtures::last_user_file({.name = "Mark Hollis"}).substr(0, 400));
  write_file(system + "/bbstat01.bbs",
             node_fixtures::statistics_file<layout::node::WideTime>({.version = 3, .calls = 9}));
  write_file(system + "/bbstat02.bbs",
             node_fixtures::statistics_file<layout::node::WideTime>({.calls = 5}));
  const auto run = publish({"--system-folder=" + system});
  EXPECT_EQ(run.exit_status, 0);
  const std::string said = read_file(errors);
  expect_messages_of_their_own(said);
  EXPECT_TRUE(said_in_one_line(
      said, {system + "/lastus01.bbs holds 400 bytes", "node 1's caller shown as \"a caller\""}))
      << said;
  EXPECT_TRUE(said_in_one_line(said, {system + "/bbstat01.bbs is of version 3, not 1",
                                      "node 1 left out of the board's totals"}))
      << said;
  const std::string front = page("index.htm");
  EXPECT_NE(front.find("<th scope=\"row\">Node 1</th><td>a caller, since"), std::string::npos);
  EXPECT_NE(front.find("id=\"board-calls\">5<"), std::string::npos);
  EXPECT_NE(page("user.htm").find("Mark Hollis"), std::string::npos);
  EXPECT_NE(page("callers.htm").find("Mark Hollis"), std::string::npos);
}

// Sorted by name: ASCII letters in either case as one, every other letter
// by its code point (CP437's 0x90 is U+00C9, 0x99 U+00D6), ties in the
// file's order (told apart here by their alias).
TEST_F(SitePages, TheUsersAreSortedByName) {
  users = folder / "user.bbs";
  calls = folder / "callers.bbs";
  write_users({{"bob", "", "1"},
               {"\x99tzi", "", "2"},
               {"Alice", "", "3"},
               {"Zed", "", "4"},
               {"\x90mile", "", "5"},
               {"alice", "", "6"},
               {"_under", "", "7"},
               {"Al", "", "8"}});
  write_calls({});
  ASSERT_EQ(publish({}).exit_status, 0) << read_file(errors);
  EXPECT_EQ(column_of(page("user.htm"), 1),
            (std::vector<std::string>{"7", "8", "3", "6", "1", "4", "5", "2"}));
}

// A listing of more rows than a page holds takes as many pages as it needs,
// each row on one of them, in order; every page has the index of the
// pages, itself marked. Pages of ours past the last are let go, a page of
// the operator's own of such a name is not.
TEST_F(SitePages, ABigListingIsPagedAndItsPagesPublishedTogether) {
  users = folder / "user.bbs";
  calls = folder / "callers.bbs";
  constexpr int rows = 4500;  // three pages of 2,000
  std::vector<sample::User> records;
  std::vector<sample::Call> log;
  for (int at = 0; at < rows; ++at) {
    char name[16];
    (void)std::snprintf(name, sizeof name, "User %05d", rows - 1 - at);
    records.push_back({name});
    log.push_back({name, "", 0, 0, static_cast<std::uint16_t>(at)});
  }
  write_users(records);
  write_calls(log);
  write_file(web + "/user-4.htm", "<html>" + our_generator_line + "</html>");
  write_file(web + "/user-5.htm", "<p>The operator's own</p>");
  // What a run killed part way left of a page that was never published.
  const std::string left_behind = web + "/.user-7.htm.0123456789abcdef.new";
  write_file(left_behind, "half a page");
  ASSERT_EQ(publish({}).exit_status, 0) << read_file(errors);
  EXPECT_FALSE(fs::exists(left_behind));
  struct Listing {
    std::string first;
    std::size_t column;
  } listings[] = {{"user", 0}, {"callers", 3}};
  for (const Listing& listing : listings) {
    SCOPED_TRACE(listing.first);
    std::vector<std::string> shown;
    for (const std::string& name :
         {listing.first + ".htm", listing.first + "-2.htm", listing.first + "-3.htm"}) {
      SCOPED_TRACE(name);
      const std::string paged = page(name);
      const std::vector<std::string> cells = column_of(paged, listing.column);
      EXPECT_EQ(cells.size(), name.ends_with("-3.htm") ? 500U : 2000U);
      shown.insert(shown.end(), cells.begin(), cells.end());
      EXPECT_NE(paged.find("<a href=\"" + name + "\" aria-current=\"page\">"), std::string::npos);
      for (const char* other : {".htm\"", "-2.htm\"", "-3.htm\""}) {
        EXPECT_NE(paged.find("<a href=\"" + listing.first + other), std::string::npos) << other;
      }
    }
    std::vector<std::string> expected;
    for (int at = 0; at < rows; ++at) {
      char name[16];
      (void)std::snprintf(name, sizeof name, "User %05d", at);
      expected.push_back(listing.first == "user" ? name : std::to_string(rows - 1 - at));
    }
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(fs::exists(web + "/" + listing.first + "-4.htm"));
  }
  EXPECT_NE(
      page("user.htm").find("Names: <a href=\"user.htm\" aria-current=\"page\">U&ndash;U</a>"),
      std::string::npos);
  EXPECT_EQ(page("user-5.htm"), "<p>The operator's own</p>");
  write_users({records.begin(), records.begin() + 10});
  write_calls({log.begin(), log.begin() + 10});
  ASSERT_EQ(publish({}).exit_status, 0) << read_file(errors);
  for (const char* gone : {"user-2.htm", "user-3.htm", "callers-2.htm", "callers-3.htm"}) {
    EXPECT_FALSE(fs::exists(web + "/" + gone)) << gone;
  }
  EXPECT_EQ(page("user.htm").find("class=\"pages\""), std::string::npos);
  EXPECT_TRUE(fs::exists(web + "/user-5.htm"));
}

// Newest first: the log's records in reverse order, whatever their stamps
// (a board of several nodes appends each call at its logoff). --calls N
// and the front page's last callers take the same last records.
TEST_F(SitePages, TheCallsAreTheLogsRecordsNewestFirst) {
  users = folder / "user.bbs";
  calls = folder / "callers.bbs";
  write_users({{"Ann"}});
  std::vector<sample::Call> log;
  for (int call = 1; call <= 30; ++call) {
    // Stamped at logon: the third of every three logged on before the other two.
    const int logged_on = call % 3 == 0 ? call - 2 : call + 1;
    log.push_back({"Ann", "", sample::pack_date(1998, 6, 15),
                   sample::pack_time(logged_on % 24, 0, 0), static_cast<std::uint16_t>(call)});
  }
  write_calls(log);
  struct Case {
    std::vector<std::string> options;
    int newest, shown;
  } cases[] = {{{}, 30, 30}, {{"--calls", "12"}, 30, 12}, {{"--calls", "1"}, 30, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ASSERT_EQ(publish(c.options).exit_status, 0) << read_file(errors);
    std::vector<std::string> expected;
    for (int call = c.newest; call > c.newest - c.shown; --call) {
      expected.push_back(std::to_string(call));
    }
    EXPECT_EQ(column_of(page("callers.htm"), 3), expected);
    const std::vector<std::string> last_callers =
        column_of(page("index.htm").substr(page("index.htm").find("last-callers")), 3);
    expected.resize(std::min<std::size_t>(expected.size(), 10));
    if (c.shown >= 10) {
      EXPECT_EQ(last_callers, expected);
    }
  }
}

// No page shows a password, or anything for one; a user's security level
// only when the operator asks for it.
TEST_F(SitePages, NoPasswordAndTheSecurityLevelOnlyWhenAsked) {
  users = folder / "user.bbs";
  calls = folder / "callers.bbs";
  write_users({{"Ann", "Town", "annie", "hunter2", 5, 0, 0, 4321}});
  write_calls({{"Ann", "Town"}});
  ASSERT_EQ(publish({}).exit_status, 0) << read_file(errors);
  for (const std::string& name : site_pages) {
    SCOPED_TRACE(name);
    for (const char* never : {"hunter2", "Password", "*****", "4321", ">SL<", "Security level<"}) {
      EXPECT_EQ(page(name).find(never), std::string::npos) << never;
    }
  }
  ASSERT_EQ(publish({"--security-levels"}).exit_status, 0) << read_file(errors);
  EXPECT_NE(page("user.htm").find("<th scope=\"col\">Security level</th>"), std::string::npos);
  EXPECT_EQ(column_of(page("user.htm"), 6), std::vector<std::string>{"4321"});
  EXPECT_EQ(page("user.htm").find("hunter2"), std::string::npos);
}

// The board's addresses, each a link at the top of the front page, in the
// order given; a malformed one is a wrong command line, nothing published.
TEST_F(SitePages, TheBoardsAddressesAreCheckedAndLinked) {
  ASSERT_EQ(publish({}).exit_status, 0) << read_file(errors);
  EXPECT_EQ(page("index.htm").find("Call the board"), std::string::npos);
  ASSERT_EQ(
      publish({"--address", "telnet://bbs.example.org:23", "--address=ssh://sysop@[2001:db8::1]",
               "--address", "https://example.org/term?node=1&x=2"})
          .exit_status,
      0)
      << read_file(errors);
  EXPECT_NE(page("index.htm")
                .find("<p class=\"call\">Call the board: <a href=\"telnet://bbs.example.org:23\">"
                      "telnet://bbs.example.org:23</a>, <a href=\"ssh://sysop@[2001:db8::1]\">"
                      "ssh://sysop@[2001:db8::1]</a> or <a href=\"https://example.org/term?node="
                      "1&amp;x=2\">https://example.org/term?node=1&amp;x=2</a></p>"),
            std::string::npos);
  fs::remove_all(web);
  fs::create_directory(web);
  for (const char* wrong :
       {"bbs.example.org", "http://bbs.example.org", "telnet://", "telnet://a b",
        "telnet://bbs.example.org:0", "telnet://bbs.example.org:65536",
        "telnet://bbs.example.org/menu", "ssh://sysop:secret@bbs.example.org",
        "https://example.org/\"><script>", "javascript:alert(1)", "telnet://-bbs.example.org"}) {
    SCOPED_TRACE(wrong);
    const auto run = publish({"--address", wrong});
    EXPECT_EQ(run.exit_status, usage_status);
    EXPECT_NE(read_file(errors).find("quorix-publish: --address"), std::string::npos)
        << read_file(errors);
    EXPECT_TRUE(fs::is_empty(web));
  }
}

// Every page carries the board's name in its title and heading, escaped,
// and the same navigation, its own page marked; a listing leads to a front
// page only where there is one (the run's, or the operator's own).
TEST_F(SitePages, EveryPageHasTheBoardsNameAndTheSameNavigation) {
  ASSERT_EQ(publish({"--board", "Tom & Jerry's <BBS>"}).exit_status, 0) << read_file(errors);
  for (const std::string& name : site_pages) {
    SCOPED_TRACE(name);
    const std::string shown = page(name);
    EXPECT_NE(shown.find("Tom &amp; Jerry's &lt;BBS&gt;</title>"), std::string::npos);
    EXPECT_NE(shown.find("<h1>Tom &amp; Jerry's &lt;BBS&gt;</h1>"), std::string::npos);
    EXPECT_EQ(shown.find("<BBS>"), std::string::npos);
    std::string navigation = "<nav>";
    for (const auto& [file, label] :
         {std::pair{"index.htm", "Front page"}, std::pair{"user.htm", "User Listing"},
          std::pair{"callers.htm", "Callers Log"}}) {
      navigation += std::string(file == site_pages.front() ? "" : " ") + "<a href=\"" + file +
                    "\"" + (file == name ? " aria-current=\"page\"" : "") + ">" + label + "</a>";
    }
    EXPECT_NE(shown.find(navigation + "</nav>"), std::string::npos);
  }
  fs::remove(web + "/index.htm");
  ASSERT_EQ(publish({"--no-front-page"}).exit_status, 0) << read_file(errors);
  EXPECT_EQ(page("user.htm").find("href=\"index.htm\""), std::string::npos);
  write_file(web + "/index.htm", "<p>The operator's own</p>");
  ASSERT_EQ(publish({}).exit_status, 0) << read_file(errors);
  EXPECT_NE(page("callers.htm").find("<a href=\"index.htm\">Front page</a>"), std::string::npos);
  EXPECT_EQ(page("index.htm"), "<p>The operator's own</p>");
}

// The run's moment on every page, with the UTC offset given or this
// machine's; the dates of the records with four-digit years.
TEST_F(SitePages, DatesHaveFourDigitYearsAndTheMomentItsOffset) {
  ASSERT_EQ(publish({"--now", "2027-01-01 12:34:56 -05:00"}).exit_status, 0) << read_file(errors);
  for (const std::string& name : site_pages) {
    SCOPED_TRACE(name);
    EXPECT_NE(page(name).find("Made on <time datetime=\"2027-01-01T12:34:56-05:00\">2027-01-01 "
                              "12:34:56 -05:00</time><br>Times shown are the board's own clock."),
              std::string::npos);
  }
  EXPECT_EQ(column_of(page("callers.htm"), 0).front(), "1998-06-15 18:51:20");
}

}  // namespace
