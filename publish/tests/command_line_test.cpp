// The command line's own checks: the board's addresses, the run's moment
// with its UTC offset, and the node files' options.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "command_line/board_address.h"
#include "command_line/options.h"
#include "site/run_clock.h"

namespace {

TEST(BoardAddress, OnlyAnAddressAVisitorCanCallIsTaken) {
  struct Case {
    const char* url;
    bool taken;
  } cases[] = {
      {"telnet://bbs.example.org", true},
      {"telnet://bbs.example.org:2323", true},
      {"telnet://bbs.example.org.:23/", true},
      {"telnet://192.0.2.7:23", true},
      {"ssh://bbs@bbs.example.org", true},
      {"ssh://[2001:db8::1]:2222", true},
      {"rlogin://bbs.example.org", true},
      {"https://bbs.example.org/terminal/?node=2#top", true},
      {"https://bbs.example.org:8443", true},
      {"https://bbs.example.org/a%20b", true},
      {"telnet://bbs.example.org:65535", true},
      {"", false},
      {"bbs.example.org:23", false},
      {"http://bbs.example.org", false},
      {"TELNET://bbs.example.org", false},
      {"javascript:alert(1)", false},
      {"telnet://", false},
      {"telnet://:23", false},
      {"telnet://bbs..example.org", false},
      {"telnet://-bbs.example.org", false},
      {"telnet://bbs.example.org:", false},
      {"telnet://bbs.example.org:0", false},
      {"telnet://bbs.example.org:65536", false},
      {"telnet://bbs.example.org:2x", false},
      {"telnet://bbs.example.org/menu", false},
      {"ssh://sysop:secret@bbs.example.org", false},
      {"ssh://@bbs.example.org", false},
      {"ssh://[::1", false},
      {"https://bbs.example.org/a b", false},
      {"https://bbs.example.org/\"><script>", false},
      {"https://bbs.example.org/%zz", false},
      {"https://bbs.example.org/\xC3\xA9", false},
      {"telnet://b\xC3\xA9.example.org", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const std::optional<std::string> problem = publish::address_problem(c.url);
    EXPECT_EQ(!problem, c.taken) << problem.value_or("");
    if (problem) {
      EXPECT_TRUE(problem->starts_with("--address")) << *problem;
    }
  }
  EXPECT_NE(publish::address_problem("ssh://sysop:secret@bbs.example.org")->find("password"),
            std::string::npos);
}

TEST(RunClock, AMomentTakesAUtcOffsetWithinTheZonesInUse) {
  struct Case {
    const char* text = nullptr;
    std::optional<int> offset;  // nothing: none given
    bool taken = false;
  } cases[] = {
      {"2027-01-01 12:34:56", std::nullopt, true},
      {"2027-01-01 12:34:56+02:00", 120, true},
      {"2027-01-01 12:34:56 -05:00", -300, true},
      {"2027-01-01 12:34:56+05:45", 345, true},
      {"2027-01-01 12:34:56+14:00", 840, true},
      {"2027-01-01 12:34:56+14:01", std::nullopt, false},
      {"2027-01-01 12:34:56+0200", std::nullopt, false},
      {"2027-01-01 12:34:56 02:00", std::nullopt, false},
      {"2027-01-01 12:34:56+02:60", std::nullopt, false},
      {"2027-01-01 12:34:56Z", std::nullopt, false},
      {"2027-01-01 12:34:56  +02:00", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto moment = publish::parsed_moment(c.text);
    ASSERT_EQ(moment.has_value(), c.taken);
    if (moment) {
      EXPECT_EQ(moment->utc_offset_minutes, c.offset);
    }
  }
  EXPECT_EQ(publish::said_as_utc_offset(-300), "-05:00");
  EXPECT_EQ(publish::said_as_utc_offset(345), "+05:45");
  EXPECT_EQ(publish::said_as_utc_offset(0), "+00:00");
}

// The system folder exactly as given, alone or after '='; the minutes
// before a caller is unconfirmed whole, within their range.
TEST(NodeOptions, TheSystemFolderAndTheUnconfirmedMinutes) {
  using publish::Options;
  const auto parsed = [](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"user.bbs", "callers.bbs", "web"});
    return publish::parse_arguments(arguments);
  };
  const Options none = parsed({});
  EXPECT_TRUE(none.system_folder.empty());
  EXPECT_EQ(none.unconfirmed_after, publish::default_unconfirmed_after);
  EXPECT_EQ(parsed({"--system-folder", "/srv/bbs max"}).system_folder, "/srv/bbs max");
  EXPECT_EQ(parsed({"--system-folder=/srv/a=b"}).system_folder, "/srv/a=b");
  EXPECT_EQ(parsed({"--unconfirmed-after", "90"}).unconfirmed_after, std::chrono::minutes(90));
  EXPECT_EQ(parsed({"--unconfirmed-after=10080"}).unconfirmed_after, std::chrono::minutes(10080));
  for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--system-folder="},
                                                {"--unconfirmed-after=0"},
                                                {"--unconfirmed-after=10081"},
                                                {"--unconfirmed-after=1.5"},
                                                {"--unconfirmed-after=-1"},
                                                {"--unconfirmed-after="}}) {
    SCOPED_TRACE(wrong.front());
    const Options options = parsed(wrong);
    EXPECT_EQ(options.action, Options::Action::usage_error);
    EXPECT_NE(options.problem.find(wrong.front().substr(0, wrong.front().find('='))),
              std::string::npos)
        << options.problem;
  }
  EXPECT_EQ(publish::parse_arguments(
                std::vector<std::string>{"user.bbs", "callers.bbs", "web", "--system-folder"})
                .action,
            Options::Action::usage_error);
}

}  // namespace
