// The BBS's node files read as the front page shows them: the files the BBS
// itself wrote read as their dumps say, of a caller's user record only the
// name and alias, the names rule, the files' names in any case for every
// task, malformed files said and left out, and each node read settled.
#include "reading/node_files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "node_fixtures.h"
#include "privacy/left_out_users.h"
#include "record_builder.h"
#include "site/board_nodes.h"
#include "test_support.h"
#include "user_layout.h"

namespace {

namespace fs = std::filesystem;
using node_fixtures::last_user_file;
using node_fixtures::Statistics;
using node_fixtures::statistics_file;
using node_fixtures::write_on_line_file;
using publish::NodesRead;
using publish::ReadingStep;
using testing_support::read_file;
using testing_support::ScratchFolder;
using testing_support::write_file;
namespace node = layout::node;

NodesRead read_nodes(const std::string& folder, const publish::ReadingHook& hook = {}) {
  return publish::finish_reading_node_files(publish::start_reading_node_files(folder, hook),
                                            std::chrono::milliseconds(0), hook);
}

std::string text_of(const publish::UserNameBytes& user, const layout::Field& field) {
  const auto* start = reinterpret_cast<const char*>(user.data() + field.offset);
  return {start, static_cast<std::size_t>(std::find(start, start + field.width, '\0') - start)};
}

// A dump's value, its \xNN escapes undone.
std::string unescaped(const std::string& value) {
  std::string plain;
  for (std::size_t at = 0; at < value.size(); ++at) {
    if (value.compare(at, 2, "\\x") == 0 && at + 3 < value.size()) {
      plain += static_cast<char>(std::stoi(value.substr(at + 2, 2), nullptr, 16));
      at += 3;
    } else {
      plain += value[at];
    }
  }
  return plain;
}

std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(unescaped(cell));
  return cells;
}

// A statistics dump: "field value" lines.
std::map<std::string, std::string> field_dump(const std::string& path) {
  std::map<std::string, std::string> fields;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const auto cells = cells_of(line);
    if (cells.size() >= 2) fields[cells[0]] = cells[1];
  }
  return fields;
}

// A user record dump's one record: its columns by their names.
std::map<std::string, std::string> record_dump(const std::string& path) {
  std::ifstream in(path);
  std::string header;
  std::string values;
  std::getline(in, header);
  std::getline(in, values);
  const auto names = cells_of(header);
  const auto cells = cells_of(values);
  std::map<std::string, std::string> record;
  for (std::size_t at = 0; at < names.size() && at < cells.size(); ++at) {
    record[names[at]] = cells[at];
  }
  return record;
}

// The task of a node file's name ("active0a.bbs", "lastuser.bbs": 0).
unsigned task_of(const std::string& name) {
  return name == "lastuser.bbs" ? 0
                                : static_cast<unsigned>(std::stoul(name.substr(6, 2), nullptr, 16));
}

// "lastus0a": a node file's name without its extension, in lower case.
std::string named_for_task(const std::string& stem, unsigned task) {
  std::ostringstream name;
  name << stem << (task < 16 ? "0" : "") << std::hex << task;
  return name.str();
}

std::string numbered(const std::string& text, unsigned number) {
  std::ostringstream numbered;
  numbered << text << number;
  return numbered.str();
}

std::vector<std::string> bbs_node_folders() {
  std::vector<std::string> folders;
  for (const char* build : {"pack1-460", "unix-468"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(BBS_NODES) / build)) {
      folders.push_back(entry.path().string());
    }
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

// Every node file the BBS wrote, of both builds and every moment, read as
// the BBS's own dump of it says: the nodes on line and no other, each
// one's caller by name and alias, every node's statistics.
TEST(NodeFiles, TheFilesTheBbsWroteReadAsItsDumpsSay) {
  const auto folders = bbs_node_folders();
  ASSERT_EQ(folders.size(), 14U);
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    const NodesRead read = read_nodes(folder);
    EXPECT_TRUE(read.folder_listed);
    for (const std::string& said : read.said) ADD_FAILURE() << said;
    std::vector<unsigned> on_line;
    std::vector<unsigned> with_statistics;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".bbs") && name.starts_with("active")) on_line.push_back(task_of(name));
      if (name.ends_with(".bbs") && name.starts_with("bbstat")) {
        with_statistics.push_back(task_of(name));
      }
    }
    std::sort(on_line.begin(), on_line.end());
    std::sort(with_statistics.begin(), with_statistics.end());
    ASSERT_EQ(read.on_line.size(), on_line.size());
    for (std::size_t at = 0; at < on_line.size(); ++at) {
      const publish::NodeCaller& caller = read.on_line[at];
      EXPECT_EQ(caller.task, on_line[at]);
      std::string last_user = caller.task == 0 ? "lastuser" : named_for_task("lastus", caller.task);
      const auto dump = record_dump(folder + "/" + last_user.append(".expected.tsv"));
      ASSERT_TRUE(caller.user.has_value());
      EXPECT_EQ(text_of(*caller.user, layout::user::name), dump.at("name"));
      EXPECT_EQ(text_of(*caller.user, layout::user::alias), dump.at("alias"));
    }
    ASSERT_EQ(read.statistics.size(), with_statistics.size());
    for (std::size_t at = 0; at < with_statistics.size(); ++at) {
      const auto dump = field_dump(folder + "/" + named_for_task("bbstat", with_statistics[at]) +
                                   ".expected.tsv");
      const publish::NodeStatistics& statistics = read.statistics[at];
      EXPECT_EQ(dump.at("version"), "1");
      EXPECT_EQ(std::to_string(statistics.calls), dump.at("num_callers"));
      EXPECT_EQ(std::to_string(statistics.messages_written), dump.at("msgs_written"));
      EXPECT_EQ(std::to_string(statistics.began), dump.at("online_date"));
      EXPECT_EQ(std::to_string(statistics.downloaded_kilobytes), dump.at("total_dl"));
      EXPECT_EQ(std::to_string(statistics.uploaded_kilobytes), dump.at("total_ul"));
      EXPECT_EQ(std::to_string(statistics.calls_that_day), dump.at("today_callers"));
      EXPECT_EQ(statistics.day, std::stoul(dump.at("date_ldate_hex"), nullptr, 16) & 0xFFFFU);
    }
  }
}

// With the names its user file teaches, each caller the BBS shows on line is
// named exactly when the user file lists him: Hidden Harry, hidden in the
// user file (though not in the record the node wrote as he logged on), is
// "a caller".
TEST(NodeFiles, TheBbsWrittenCallersAreNamedOnlyWhenListed) {
  for (const std::string& folder : bbs_node_folders()) {
    SCOPED_TRACE(folder);
    publish::UserNames names;
    publish::ListedUsersLearningNames learning(names);
    const std::string users = read_file(folder + "/User.bbs");
    const std::size_t record_size = folder.find("unix-468") != std::string::npos ? 468 : 460;
    std::map<std::string, bool> listed;
    for (std::size_t at = 0; at + record_size <= users.size(); at += record_size) {
      const auto* record = reinterpret_cast<const unsigned char*>(users.data() + at);
      const bool shown = learning.shows({record, record_size});
      listed[reinterpret_cast<const char*>(record)] = shown;
    }
    const NodesRead read = read_nodes(folder);
    const publish::BoardNodes shown =
        publish::nodes_shown(read, &names, publish::default_unconfirmed_after);
    ASSERT_EQ(shown.on_line.size(), read.on_line.size());
    for (std::size_t at = 0; at < read.on_line.size(); ++at) {
      const std::string name = text_of(*read.on_line[at].user, layout::user::name);
      EXPECT_EQ(shown.on_line[at].named, listed.at(name)) << name;
      if (!shown.on_line[at].named) {
        EXPECT_EQ(shown.on_line[at].name.nul_padded()[0], 0);
        EXPECT_EQ(shown.on_line[at].alias.nul_padded()[0], 0);
      }
    }
  }
}

// Of a user record only the name and the alias are read, in either layout:
// the password, the flags and the rest never leave the file. Of the
// statistics, everything but the last caller's name, which may be anyone's.
TEST(NodeFiles, OfAUserRecordOnlyTheNameAndAliasAreRead) {
  namespace field = layout::user;
  for (const char* file : {"pack1-460/online-1/lastus01.bbs", "unix-468/online-1/lastus01.bbs"}) {
    SCOPED_TRACE(file);
    const std::string path = std::string(BBS_NODES) + "/" + file;
    report::platform::Opened opened = report::platform::open_for_reading(path);
    ASSERT_TRUE(opened.file.is_open());
    const auto size = report::platform::state_of(opened.file).size;
    const layout::Layout& records = size == 460 ? field::packed : field::unix_port;
    publish::UserNameBytes bytes{};
    report::ReadTrace trace;
    ASSERT_EQ(publish::take_user_names(opened.file, records, bytes, trace), publish::Taken::whole);
    ASSERT_EQ(trace.spans().size(), 2U);
    EXPECT_EQ(trace.spans()[0].offset, field::name.offset);
    EXPECT_EQ(trace.spans()[0].size, field::name.width);
    EXPECT_EQ(trace.spans()[1].offset, field::alias.offset);
    EXPECT_EQ(trace.spans()[1].size, field::alias.width);
    // Between the two, the location stays unread.
    EXPECT_TRUE(std::all_of(bytes.begin() + field::location.offset,
                            bytes.begin() + field::alias.offset,
                            [](unsigned char b) { return b == 0; }));
  }
  for (const auto& [file, read] : std::vector<std::pair<std::string, std::size_t>>{
           {"pack1-460/online-hidden/bbstat01.bbs", node::WideTime::last_caller.offset}}) {
    SCOPED_TRACE(file);
    report::platform::Opened opened =
        report::platform::open_for_reading(std::string(BBS_NODES) + "/" + file);
    ASSERT_TRUE(opened.file.is_open());
    report::ReadTrace trace;
    const publish::TakenStatistics taken = publish::take_statistics(opened.file, 71, trace);
    EXPECT_EQ(taken.taken, publish::Taken::whole);
    ASSERT_EQ(trace.spans().size(), 1U);
    EXPECT_EQ(trace.spans()[0].offset, 0U);
    EXPECT_EQ(trace.spans()[0].size, read);
  }
}

class NodeFolder : public testing::Test {
 protected:
  NodeFolder() { fs::create_directory(system); }
  std::string at(const std::string& name) const { return system + "/" + name; }

  ScratchFolder folder;
  std::string system = folder / "system";
};

// Every task from 00 to ff, each file's name in upper, lower or mixed case
// as DOS, the Unix port or a copy left them: each node found with its own
// caller and statistics, task 0's caller in LASTUSER.BBS (a stray
// lastus00.bbs is no file of the BBS's).
TEST_F(NodeFolder, EveryTaskIsFoundWhateverTheCaseOfItsFileNames) {
  const auto spelled = [](std::string name, unsigned task) {
    switch (task % 3) {
      case 0:
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        break;
      case 1:
        break;
      default:
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        name[name.size() - 3] = 'B';
        break;
    }
    return name;
  };
  const long long since = node_fixtures::utc_seconds(2026, 12, 1, 10, 0);
  for (unsigned task = 0; task < node::tasks; ++task) {
    const std::string name = numbered("Caller ", task);
    write_on_line_file(at(spelled(named_for_task("active", task) + ".bbs", task)), since + task);
    write_file(
        at(spelled(task == 0 ? "lastuser.bbs" : named_for_task("lastus", task) + ".bbs", task)),
        last_user_file({.name = name, .alias = numbered("A", task)}));
    write_file(at(spelled(named_for_task("bbstat", task) + ".bbs", task)),
               statistics_file<node::WideTime>({.calls = task + 1}));
  }
  write_file(at("lastus00.bbs"), last_user_file({.name = "Not Task Zero"}));
  const NodesRead read = read_nodes(system);
  for (const std::string& said : read.said) ADD_FAILURE() << said;
  ASSERT_EQ(read.on_line.size(), node::tasks);
  ASSERT_EQ(read.statistics.size(), node::tasks);
  for (unsigned task = 0; task < node::tasks; ++task) {
    const publish::NodeCaller& caller = read.on_line[task];
    EXPECT_EQ(caller.task, task);
    EXPECT_EQ(caller.since, since + task);
    ASSERT_TRUE(caller.user.has_value());
    EXPECT_EQ(text_of(*caller.user, layout::user::name), numbered("Caller ", task));
    EXPECT_EQ(text_of(*caller.user, layout::user::alias), numbered("A", task));
    EXPECT_EQ(read.statistics[task].calls, task + 1);
  }
}

// Where one name is in the folder twice, in two cases (a folder where case
// counts), the lower-case one is the BBS's.
TEST_F(NodeFolder, OfTwoSpellingsOfOneFileTheLowerCaseOneIsRead) {
  write_on_line_file(at("active01.bbs"), 1000);
  write_file(at("LASTUS01.BBS"), last_user_file({.name = "Old Copy"}));
  write_file(at("lastus01.bbs"), last_user_file({.name = "Current"}));
  const NodesRead read = read_nodes(system);
  ASSERT_EQ(read.on_line.size(), 1U);
  EXPECT_EQ(text_of(*read.on_line[0].user, layout::user::name), "Current");
}

// A file of the wrong size or version is said, and only what it holds is
// left out; the statistics of either time_t are read alike.
TEST_F(NodeFolder, AMalformedNodeFileIsSaidAndLeftOut) {
  const Statistics statistics{.calls = 7,
                              .messages_written = 3,
                              .began = 1000,
                              .downloaded_kilobytes = 9,
                              .uploaded_kilobytes = 11,
                              .calls_that_day = 2,
                              .day = sample::pack_date(2026, 12, 1)};
  struct Case {
    const char* what;
    std::string last_user;   // lastus01.bbs
    std::string statistics;  // bbstat01.bbs
    bool named;              // node 1's caller read
    bool counted;            // its statistics read
    std::vector<std::string> said;
  };
  const std::string user = last_user_file({.name = "Anne"});
  const std::string unix_user = last_user_file<layout::user::unix_port>({.name = "Anne"});
  Statistics version_2 = statistics;
  version_2.version = 2;
  const Case cases[] = {
      {"both well formed, 71 bytes",
       user,
       statistics_file<node::WideTime>(statistics),
       true,
       true,
       {}},
      {"both well formed, 468 and 67 bytes",
       unix_user,
       statistics_file<node::NarrowTime>(statistics),
       true,
       true,
       {}},
      {"a user record cut",
       user.substr(0, 459),
       statistics_file<node::WideTime>(statistics),
       false,
       true,
       {"lastus01.bbs holds 459 bytes, not one user record of 460 or 468 bytes; node 1's caller "
        "shown as \"a caller\""}},
      {"a user record and more",
       user + user,
       statistics_file<node::WideTime>(statistics),
       false,
       true,
       {"holds 920 bytes"}},
      {"statistics of neither size",
       user,
       statistics_file<node::WideTime>(statistics) + "x",
       true,
       false,
       {"bbstat01.bbs holds 72 bytes, not a node's statistics of 71 or 67 bytes; node 1 left out "
        "of the board's totals"}},
      {"statistics of version 2",
       user,
       statistics_file<node::NarrowTime>(version_2),
       true,
       false,
       {"bbstat01.bbs is of version 2, not 1; node 1 left out of the board's totals"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    write_on_line_file(at("active01.bbs"), 1000);
    write_file(at("lastus01.bbs"), test.last_user);
    write_file(at("bbstat01.bbs"), test.statistics);
    const NodesRead read = read_nodes(system);
    ASSERT_EQ(read.on_line.size(), 1U);
    EXPECT_EQ(read.on_line[0].user.has_value(), test.named);
    ASSERT_EQ(read.statistics.size(), test.counted ? 1U : 0U);
    if (test.counted) {
      EXPECT_EQ(read.statistics[0].calls, 7U);
      EXPECT_EQ(read.statistics[0].messages_written, 3U);
      EXPECT_EQ(read.statistics[0].began, 1000);
      EXPECT_EQ(read.statistics[0].downloaded_kilobytes, 9U);
      EXPECT_EQ(read.statistics[0].uploaded_kilobytes, 11U);
      EXPECT_EQ(read.statistics[0].calls_that_day, 2U);
      EXPECT_EQ(read.statistics[0].day, statistics.day);
    }
    ASSERT_EQ(read.said.size(), test.said.size());
    for (std::size_t line = 0; line < test.said.size(); ++line) {
      EXPECT_NE(read.said[line].find(test.said[line]), std::string::npos) << read.said[line];
    }
  }
}

// A node's files that changed between their two readings are read again,
// and the node shown as it then stands: a caller who logged off, a new
// caller's record.
TEST_F(NodeFolder, ANodeWhoseFilesChangedBetweenItsReadingsIsReadAgain) {
  write_on_line_file(at("active01.bbs"), 1000);
  write_file(at("lastus01.bbs"), last_user_file({.name = "First"}));
  write_on_line_file(at("active02.bbs"), 1000);
  write_file(at("lastus02.bbs"), last_user_file({.name = "Leaving"}));
  bool done = false;
  const NodesRead read =
      read_nodes(system, [&](ReadingStep step, const report::platform::Path& path) {
        if (done || step != ReadingStep::between_readings) return;
        done = true;
        (void)path;
        write_file(at("lastus01.bbs"), last_user_file({.name = "Second"}));
        fs::remove(at("active02.bbs"));
      });
  for (const std::string& said : read.said) ADD_FAILURE() << said;
  ASSERT_EQ(read.on_line.size(), 1U);
  EXPECT_EQ(read.on_line[0].task, 1U);
  EXPECT_EQ(text_of(*read.on_line[0].user, layout::user::name), "Second");
}

// A node file replaced at its path by another (a rename over it) between
// the readings, the open file left as it was: the node is read again, as
// the file at its path now stands.
TEST_F(NodeFolder, ANodeFileReplacedAtItsPathIsReadAgain) {
  write_on_line_file(at("active01.bbs"), 1000);
  write_file(at("lastus01.bbs"), last_user_file({.name = "First"}));
  bool done = false;
  const NodesRead read = read_nodes(system, [&](ReadingStep step, const report::platform::Path&) {
    if (done || step != ReadingStep::between_readings) return;
    done = true;
    write_file(at("next.bbs"), last_user_file({.name = "Second"}));
    fs::rename(at("next.bbs"), at("lastus01.bbs"));
  });
  ASSERT_EQ(read.on_line.size(), 1U);
  EXPECT_EQ(text_of(*read.on_line[0].user, layout::user::name), "Second");
}

#ifndef _WIN32
// A node file's name a symbolic link, turned to the next version between
// the readings, the file read left as it was: read again, as the link
// now leads.
TEST_F(NodeFolder, ANodeFileWhoseLinkTurnsToTheNextVersionIsReadAgain) {
  write_on_line_file(at("active01.bbs"), 1000);
  write_file(at("first.user"), last_user_file({.name = "First"}));
  write_file(at("second.user"), last_user_file({.name = "Second"}));
  fs::create_symlink("first.user", at("lastus01.bbs"));
  bool done = false;
  const NodesRead read = read_nodes(system, [&](ReadingStep step, const report::platform::Path&) {
    if (done || step != ReadingStep::between_readings) return;
    done = true;
    fs::create_symlink("second.user", at("next.link"));
    fs::rename(at("next.link"), at("lastus01.bbs"));
  });
  ASSERT_EQ(read.on_line.size(), 1U);
  EXPECT_EQ(text_of(*read.on_line[0].user, layout::user::name), "Second");
}

// A node file that is there but cannot be opened (here a link leading round
// in a circle) is said, and what it holds left out; one gone since the
// folder was listed (a link leading nowhere, as a removed file) is not.
TEST_F(NodeFolder, ANodeFileThatCannotBeOpenedIsSaid) {
  struct Case {
    const char* file;      // made a link
    const char* links_to;  // in the system folder
    bool on_line;
    bool named;
    bool counted;
    const char* said;  // nothing when nothing is
  };
  const Case cases[] = {
      {"active01.bbs", "active01.bbs", false, false, true,
       "cannot open {system}/active01.bbs: Too many levels of symbolic links; node 1 left out of "
       "who is on line"},
      {"lastus01.bbs", "lastus01.bbs", true, false, true,
       "cannot open {system}/lastus01.bbs: Too many levels of symbolic links; node 1's caller "
       "shown as \"a caller\""},
      {"bbstat01.bbs", "bbstat01.bbs", true, true, false,
       "cannot open {system}/bbstat01.bbs: Too many levels of symbolic links; node 1 left out of "
       "the board's totals"},
      {"active01.bbs", "gone", false, false, true, nullptr},
      {"lastus01.bbs", "gone", true, false, true, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.file) + " -> " + test.links_to);
    fs::remove_all(system);
    fs::create_directory(system);
    write_on_line_file(at("active01.bbs"), 1000);
    write_file(at("lastus01.bbs"), last_user_file({.name = "Anne"}));
    write_file(at("bbstat01.bbs"), statistics_file<node::WideTime>({.calls = 7}));
    fs::remove(at(test.file));
    fs::create_symlink(test.links_to, at(test.file));
    const NodesRead read = read_nodes(system);
    ASSERT_EQ(read.on_line.size(), test.on_line ? 1U : 0U);
    if (test.on_line) {
      EXPECT_EQ(read.on_line[0].user.has_value(), test.named);
    }
    EXPECT_EQ(read.statistics.size(), test.counted ? 1U : 0U);
    if (test.said == nullptr) {
      EXPECT_EQ(read.said, std::vector<std::string>{});
      continue;
    }
    std::string said = test.said;
    said.replace(said.find("{system}"), 8, system);
    EXPECT_EQ(read.said, std::vector<std::string>{said});
  }
}

// A node file changed through a memory map between the readings, which
// moves none of its times: told by the bytes read again.
TEST_F(NodeFolder, ANodeFileChangedThroughAMemoryMapIsReadAgain) {
  write_on_line_file(at("active01.bbs"), 1000);
  const std::string first = last_user_file({.name = "First"});
  const std::string second = last_user_file({.name = "Second"});
  write_file(at("lastus01.bbs"), first);
  const int fd = ::open(at("lastus01.bbs").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  void* map = ::mmap(nullptr, first.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(map, MAP_FAILED);
  auto* bytes = static_cast<char*>(map);
  // Written to once before the run: its times move now, not later.
  volatile char* byte = bytes;
  *byte = static_cast<char>(*byte);
  const auto modified = fs::last_write_time(at("lastus01.bbs"));
  bool done = false;
  const NodesRead read = read_nodes(system, [&](ReadingStep step, const report::platform::Path&) {
    if (done || step != ReadingStep::between_readings) return;
    done = true;
    std::copy(second.begin(), second.end(), bytes);
  });
  EXPECT_EQ(fs::last_write_time(at("lastus01.bbs")), modified)
      << "this file system moves a mapped file's times at every write";
  ASSERT_EQ(read.on_line.size(), 1U);
  EXPECT_EQ(text_of(*read.on_line[0].user, layout::user::name), "Second");
  ASSERT_EQ(::munmap(map, first.size()), 0);
  ::close(fd);
}
#endif

// A node whose files change at every reading is left out, and said; the
// others are shown.
TEST_F(NodeFolder, ANodeWhoseFilesNeverSettleIsLeftOutAndSaid) {
  write_on_line_file(at("active01.bbs"), 1000);
  write_file(at("bbstat01.bbs"), statistics_file<node::WideTime>({.calls = 1}));
  write_file(at("bbstat02.bbs"), statistics_file<node::WideTime>({.calls = 2}));
  std::uint32_t calls = 100;
  const NodesRead read =
      read_nodes(system, [&](ReadingStep step, const report::platform::Path& path) {
        if (step == ReadingStep::before_last_look && path == at("bbstat01.bbs")) {
          write_file(path, statistics_file<node::WideTime>({.calls = ++calls}));
        }
      });
  ASSERT_EQ(read.statistics.size(), 1U);
  EXPECT_EQ(read.statistics[0].calls, 2U);
  EXPECT_TRUE(read.on_line.empty());
  ASSERT_EQ(read.said.size(), 1U);
  EXPECT_NE(read.said[0].find("node 1's files kept changing"), std::string::npos) << read.said[0];
}

// A system folder that cannot be opened is said, and no node is known.
TEST_F(NodeFolder, AMissingSystemFolderIsSaid) {
  const NodesRead read = read_nodes(at("missing"));
  EXPECT_FALSE(read.folder_listed);
  ASSERT_EQ(read.said.size(), 1U);
  EXPECT_NE(read.said[0].find("cannot open the system folder"), std::string::npos);
}

// The names rule: a caller on line is named only as a user the User Listing
// shows, under a name and an alias no user left out has.
TEST(NodesShown, OnlyAListedUsersCallerIsNamed) {
  using layout::user::deleted;
  using layout::user::not_in_user_list;
  const std::vector<sample::User> users = {
      {.name = "Listed Lou", .alias = "Lou"},
      {.name = "No Alias"},
      {.name = "Hidden Hal", .alias = "Shadow", .flags = not_in_user_list},
      {.name = "Deleted Dee", .alias = "Dee", .deletion_flags = deleted},
      {.name = "Shadow", .alias = "Two"},             // his name is a hidden user's alias
      {.name = "Other Olga", .alias = "Hidden Hal"},  // her alias is a hidden user's name
      {.name = "<b>Tag</b> & J\x81rgen", .alias = "M\x81ller"},
  };
  publish::UserNames names;
  publish::ListedUsersLearningNames learning(names);
  for (const sample::User& user : users) {
    const auto record = sample::encode_user(user);
    (void)learning.shows(record);
  }
  struct Case {
    sample::User on_line;
    bool named = false;
  };
  const Case cases[] = {
      {{.name = "Listed Lou", .alias = "Lou"}, true},
      {{.name = "LISTED LOU", .alias = "lou"}, true},  // names compare in any case
      {{.name = "No Alias"}, true},
      {{.name = "<b>Tag</b> & J\x81rgen", .alias = "M\x81ller"}, true},
      {{.name = "Hidden Hal", .alias = "Shadow"}, false},
      {{.name = "Deleted Dee", .alias = "Dee"}, false},
      {{.name = "Shadow", .alias = "Two"}, false},
      {{.name = "Other Olga", .alias = "Hidden Hal"}, false},
      {{.name = "Stranger", .alias = "Lou"}, false},       // not in the user file
      {{.name = "Listed Lou", .alias = "Loulou"}, false},  // an alias the user file does not hold
      {{.name = "", .alias = ""}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.on_line.name);
    NodesRead read;
    read.folder_listed = true;
    publish::NodeCaller& caller = read.on_line.emplace_back();
    caller.task = 1;
    const auto record = sample::encode_user(test.on_line, 0xEE);
    publish::UserNameBytes& bytes = caller.user.emplace();
    std::copy_n(record.begin(), layout::user::name.width, bytes.begin());
    std::copy_n(record.begin() + layout::user::alias.offset, layout::user::alias.width,
                bytes.begin() + layout::user::alias.offset);
    const auto shown = publish::nodes_shown(read, &names, std::chrono::minutes(1));
    ASSERT_EQ(shown.on_line.size(), 1U);
    EXPECT_EQ(shown.on_line[0].named, test.named);
    const std::string name = reinterpret_cast<const char*>(shown.on_line[0].name.nul_padded());
    EXPECT_EQ(name, test.named ? test.on_line.name : "");
    // With --all-users, every caller by name.
    const auto every = publish::nodes_shown(read, nullptr, std::chrono::minutes(1));
    EXPECT_TRUE(every.on_line[0].named);
  }
}

// The board's totals: summed over the nodes; the calls today only of the
// nodes whose last call was on the run's day; since the earliest start.
TEST(BoardTotals, CallsTodayCountOnlyTheNodesWhoseDayIsTheRunsDay) {
  const report::platform::LocalTime today{2026, 12, 1, 0, 30, 0};
  const publish::NodeStatistics nodes[] = {
      {.calls = 10,
       .messages_written = 1,
       .downloaded_kilobytes = 100,
       .uploaded_kilobytes = 5,
       .calls_that_day = 3,
       .day = sample::pack_date(2026, 12, 1),
       .began = 2000},
      {.calls = 20,
       .messages_written = 2,
       .downloaded_kilobytes = 200,
       .uploaded_kilobytes = 6,
       .calls_that_day = 4,
       .day = sample::pack_date(2026, 11, 30),
       .began = 1000},
      {.calls = 4000000000U,
       .messages_written = 4000000000U,
       .calls_that_day = 1,
       .day = 0,
       .began = 0},
  };
  const publish::BoardTotals totals = publish::board_totals(nodes, today);
  EXPECT_EQ(totals.calls, 4000000030ULL);
  EXPECT_EQ(totals.messages_written, 4000000003ULL);
  EXPECT_EQ(totals.downloaded_kilobytes, 300U);
  EXPECT_EQ(totals.uploaded_kilobytes, 11U);
  EXPECT_EQ(totals.calls_today, 3U);
  EXPECT_EQ(totals.since, 1000);
}

// The board's calls are counted since the earliest start a node's
// statistics give that has a date: one unset, or past the year 9999 at the
// run's offset, starts nothing.
TEST(BoardTotals, OnlyAStartWithADateIsShown) {
  const publish::RunMoment now{{2026, 12, 1, 12, 0, 0}, 14 * 60};
  const long long last_second_of_9999 = node_fixtures::utc_seconds(9999, 12, 31, 9, 59) + 59;
  struct Case {
    long long began;
    const char* heading;
  };
  const Case cases[] = {
      {0, "<th scope=\"row\">Calls</th>"},
      {-1, "<th scope=\"row\">Calls</th>"},
      {last_second_of_9999, "<th scope=\"row\">Calls since 9999-12-31</th>"},
      {last_second_of_9999 + 1, "<th scope=\"row\">Calls</th>"},
      {std::numeric_limits<long long>::max(), "<th scope=\"row\">Calls</th>"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.began);
    publish::BoardNodes nodes;
    nodes.statistics.push_back({.calls = 5, .began = test.began});
    const std::string page = testing_support::render(
        [&](report::PageWriter& writer) { publish::write_board_totals(writer, nodes, now); });
    EXPECT_NE(page.find(test.heading), std::string::npos) << page;
  }
}

// A caller on line for longer than the setting is shown as not confirmed;
// a caller not named as "a caller".
TEST(NodesOnLine, ACallerOnLineLongerThanTheSettingIsNotConfirmed) {
  const publish::RunMoment now{{2026, 12, 1, 12, 0, 0}, 60};
  const long long run = publish::seconds_since_1970_of(now);
  EXPECT_EQ(run, node_fixtures::utc_seconds(2026, 12, 1, 11, 0));
  publish::BoardNodes nodes;
  nodes.unconfirmed_after = std::chrono::minutes(90);
  nodes.on_line.push_back({.task = 1, .since = run - 90LL * 60, .named = false});
  nodes.on_line.push_back({.task = 2, .since = run - 90LL * 60 - 1, .named = false});
  const std::string page = testing_support::render(
      [&](report::PageWriter& writer) { publish::write_nodes_on_line(writer, nodes, now); });
  EXPECT_NE(page.find("Node 1</th><td>a caller, since <time datetime=\"2026-12-01T10:30:00+01:00\">"
                      "2026-12-01 10:30</time></td>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("Node 2</th><td>a caller, since <time datetime=\"2026-12-01T10:29:59+01:00\">"
                      "2026-12-01 10:29</time>, not confirmed</td>"),
            std::string::npos)
      << page;
}

}  // namespace
