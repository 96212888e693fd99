// quorix-publish while the BBS writes its files: a page is made only from a
// reading of a data file that stayed still during it and for the settle time
// before it, so whatever a writer is doing, a visitor sees the page of one
// whole version of the file, or yesterday's page; and the Callers Log shows
// only the calls of users on the User Listing made in the same run.
//
// The writers are real processes (file_writer). The settle time is
// shortened with --settle-time; where a file between two of a writer's
// pieces is no whole version, it stays far above the writer's pauses, so
// that a file in the midst of being written never looks still. What the
// tests assert holds however the runs and the writers are scheduled.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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

// The settle time of runs racing a writer whose file, between two of its
// pieces, is no whole version: far above the pauses the writers make (a
// millisecond; ten in the slowest), and above the longest a writer was seen
// held up between two pieces on a busy machine (a quarter of a second), so
// that no file in flux looks still.
constexpr char in_flux_settle_time[] = "1";
// The settle time of runs on files written before they start, or added to a
// whole call at a time (whole at every moment).
constexpr char short_settle_time[] = "0.1";
// A guard only: a run that has not ended by then is killed, and fails.
constexpr unsigned run_guard_seconds = 60;

constexpr std::size_t user_size = layout::user::packed.record_size;
constexpr std::size_t call_size = layout::caller::record_size;

// Two versions of the same users, told apart in every record by what the
// page shows (location, number of calls, dates, security level), so that a
// page of a mix of the two, or of part of one, is the page of neither. The
// hidden user and a listed one trade places between them: in version 0 the
// hidden user's record lies across a 4 KiB boundary, his name and alias
// before it and his flags after it, where version 1 has the listed user. A
// reading torn there would take his name from one version and the flags of
// a listed user from the other, and list him.
constexpr int user_count = 120;
constexpr int hidden_at = 71;  // in version 0; hidden_at + 1 in version 1
constexpr std::size_t page_bytes = 4096;
static_assert((hidden_at * user_size) % page_bytes +
                      layout::user::packed.offset_of(layout::user::alias) +
                      layout::user::alias.width <=
                  page_bytes,
              "his name and alias before the boundary");
static_assert((hidden_at * user_size) % page_bytes +
                      layout::user::packed.offset_of(layout::user::flags) >=
                  page_bytes,
              "his flags after it");

constexpr std::string_view hidden_name = "Hidden Hugo";
constexpr std::string_view hidden_alias = "Shadow";
constexpr std::string_view hidden_calls_from = "Hideout";  // where his calls come from

std::string user_file_of_version(int version, bool listed_only = false, int count = user_count) {
  std::string file;
  for (int at = 0; at < count; ++at) {
    const auto number = static_cast<std::uint16_t>(at);
    sample::User user{std::string("User ").append(std::to_string(at)),
                      version == 0 ? "Town A" : "Town B",
                      std::string("u").append(std::to_string(at)),
                      "secret",
                      static_cast<std::uint16_t>(1000 * version + at),
                      sample::pack_date(2020 + version, 1 + at % 12, 1 + at % 28),
                      sample::pack_date(2010 + version, 1 + at % 12, 1 + at % 28),
                      static_cast<std::uint16_t>(10 + 10 * version + number % 3)};
    if (at == hidden_at + version) {
      user.name = hidden_name;
      user.alias = hidden_alias;
      user.flags = layout::user::not_in_user_list;
    } else if (at == hidden_at + 1 - version) {
      user.name = "Lena Listed";
      user.alias = "Lena";
    }
    if (listed_only && user.flags != 0) continue;
    sample::append_record(file, sample::encode_user(user));
  }
  return file;
}

// Calls by listed users (by name or alias, in any case), with the hidden
// user's among them, by his name and by his alias.
std::string calls_from(int first, int count) {
  std::string log;
  for (int call = first; call < first + count; ++call) {
    std::string name = std::string("User ").append(std::to_string(call % user_count));
    std::string location = "Somewhere";
    switch (call % 7) {
      case 2:
        name = std::string(hidden_name);
        location = hidden_calls_from;
        break;
      case 4:
        name = "SHADOW";
        location = hidden_calls_from;
        break;
      case 5:
        name = "lena";
        break;
      case 6:
        name = std::string("U").append(std::to_string(call % user_count));
        break;
      default:
        break;
    }
    sample::append_record(
        log, sample::encode_call({name, location, sample::pack_date(2026, 1 + call % 12, 1),
                                  sample::pack_time(call % 24, call % 60, 0),
                                  static_cast<std::uint16_t>(call)}));
  }
  return log;
}

bool is_hidden_users_call(std::string_view call) {
  std::string name(call.substr(0, layout::caller::name.width).data(),
                   ::strnlen(call.data(), layout::caller::name.width));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name == "hidden hugo" || name == "shadow";
}

// The first `shown` calls of `log` that the Callers Log may show, as a log;
// all of them when `shown` is not given.
std::string shown_calls(const std::string& log, std::optional<std::size_t> shown = std::nullopt) {
  std::string kept;
  for (std::size_t at = 0; at + call_size <= log.size(); at += call_size) {
    if (shown && kept.size() == *shown * call_size) break;
    const std::string_view call = std::string_view(log).substr(at, call_size);
    if (!is_hidden_users_call(call)) kept += call;
  }
  return kept;
}

// The rows of a listing's table, its header row aside.
std::size_t rows_of(const std::string& page) {
  std::size_t rows = 0;
  for (std::size_t at = page.find("<tr>"); at != std::string::npos;
       at = page.find("<tr>", at + 1)) {
    ++rows;
  }
  return rows == 0 ? 0 : rows - 1;
}

// Which version each row of a User Listing comes from, for a message:
// "119 rows: A 0-49, B 50-118".
std::string versions_of_rows(const std::string& page) {
  std::string said = std::to_string(rows_of(page));
  said += " rows:";
  char run_of = 0;
  std::size_t row = 0;
  for (std::size_t at = page.find(">Town "); at != std::string::npos;
       at = page.find(">Town ", at + 1), ++row) {
    const char version = page[at + 6];
    if (version != run_of) {
      if (run_of != 0) said.append("-").append(std::to_string(row - 1)).append(",");
      said.append(" ").append(1, version).append(" ").append(std::to_string(row));
      run_of = version;
    }
  }
  if (run_of != 0) said.append("-").append(std::to_string(row - 1));
  return said;
}

// A file_writer process at work on a data file.
class Writer {
 public:
  // Starts `file_writer arguments...` and returns once its first piece is
  // written.
  explicit Writer(const std::vector<std::string>& arguments) {
    int announced[2];
    if (::pipe2(announced, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    std::vector<char*> argv;
    static std::string program = FILE_WRITER;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      if (::dup2(announced[1], STDOUT_FILENO) < 0) _exit(122);
      ::execv(argv[0], argv.data());
      _exit(127);
    }
    ::close(announced[1]);
    char first = 0;
    ssize_t got = 0;
    do {
      got = ::read(announced[0], &first, 1);
    } while (got < 0 && errno == EINTR);
    ::close(announced[0]);
    if (got != 1) throw std::runtime_error("the writer did not start");
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  Writer(Writer&&) = delete;
  Writer& operator=(Writer&&) = delete;
  ~Writer() { stop(); }

  // Waits for a writer of one burst to end; whether it ended well.
  bool finished() { return wait() == 0; }

  // Stops a writer that writes until it is stopped.
  void stop() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    (void)wait();
  }

 private:
  int wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    pid_t waited = -1;
    do {
      waited = ::waitpid(pid_, &status, 0);
    } while (waited < 0 && errno == EINTR);
    pid_ = -1;
    return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t pid_ = -1;
};

class SettledPublishing : public testing::Test {
 protected:
  SettledPublishing() {
    fs::create_directory(web);
    use_versions_of(user_count);
    write_file(calls, calls_from(0, 40));
  }

  static void skip_where_writers_cannot_race() {
    if (testing_support::runs_windows_programs()) {
      GTEST_SKIP() << "the writers race a program of this system; under wine, the times a "
                      "Windows program sees of a file are wine's";
    }
  }

  // Runs quorix-publish with the settle time `settle_time`, in seconds
  // (none: its own);
  // its standard error goes to `errors`. The front page, made from the two
  // listings' readings and kept with them, is tested apart.
  testing_support::ProgramRun publish(std::vector<std::string> options,
                                      const std::vector<std::string>& operands,
                                      const char* settle_time,
                                      std::vector<std::string> environment = {}) {
    // The listings as the report programs make them, which the versions
    // are told apart by.
    options.insert(options.begin(), {"--no-front-page", "--classic"});
    options.insert(options.end(), operands.begin(), operands.end());
    if (settle_time != nullptr)
      options.insert(options.begin(), std::string("--settle-time=") + settle_time);
    return run_program(publisher, options,
                       {.error_file = errors,
                        .time_limit = run_guard_seconds,
                        .environment = std::move(environment)});
  }
  testing_support::ProgramRun publish_all(const char* settle_time,
                                          std::vector<std::string> options = {}) {
    return publish(std::move(options), {users, calls, web}, settle_time);
  }

  // The page a report program makes of `data`, stamp masked.
  std::string report_page(const std::string& program, const std::string& data) {
    const std::string page = folder / "report.htm";
    if (run_program(program, {data, page}).exit_status != 0) throw std::runtime_error(program);
    return mask_stamp(read_file(page));
  }
  // The page quorix-publish makes of the data `bytes`, stamp masked.
  std::string published_page(const std::string& program, const std::string& bytes) {
    write_file(folder / "expected.bbs", bytes);
    return with_utf8_declaration(report_page(program, folder / "expected.bbs"));
  }
  // The User Listing of a version, and the Callers Log of the first `shown`
  // calls of `log` it may show (all of them when not given).
  const std::string& users_page(int version) {
    auto& page = users_pages[static_cast<std::size_t>(version)];
    if (!page) page = published_page(rostrix, user_file_of_version(version, true, versions_of));
    return *page;
  }
  std::string callers_page(const std::string& log,
                           std::optional<std::size_t> shown = std::nullopt) {
    return published_page(caltrix, shown_calls(log, shown));
  }

  // Both versions of `count` users in their files, and the user file
  // holding version 1.
  void use_versions_of(int count) {
    versions_of = count;
    users_pages = {};
    for (int version = 0; version < 2; ++version) {
      write_file(version_file(version), user_file_of_version(version, false, count));
    }
    write_file(users, user_file_of_version(1, false, count));
  }

  std::string version_file(int version) const {
    return folder / ("version" + std::to_string(version) + ".bbs");
  }

  void put_yesterdays_pages() const {
    write_file(web + "/user.htm", yesterdays_users);
    write_file(web + "/callers.htm", yesterdays_calls);
  }

  // What is in the web folder, the run lock's file aside.
  std::vector<std::string> names_in_web() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(web)) {
      if (entry.path().filename() != run_lock_name) {
        names.push_back(entry.path().filename().string());
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The page `name` was kept (it is yesterday's), or is `expected`, stamp
  // masked; a failure says in short what it shows instead.
  void expect_kept(const std::string& name) const {
    const std::string page = read_file(web + "/" + name);
    EXPECT_TRUE(page.starts_with("yesterday's"))
        << name << " replaced by a page of " << versions_of_rows(page);
  }
  // With the User Listing kept, the Callers Log is published only when it
  // needs no listed names (--all-users); else it is kept too, and said so.
  void expect_callers_log_without_user_listing(bool all_users, const std::string& said) {
    if (all_users) {
      expect_published("callers.htm", published_page(caltrix, read_file(calls)));
    } else {
      EXPECT_TRUE(said_in_one_line(said, {"callers.htm shows only the calls of the users on "
                                          "user.htm, which was not published (" +
                                              users,
                                          "callers.htm kept"}))
          << said;
      expect_kept("callers.htm");
    }
  }
  void expect_published(const std::string& name, const std::string& expected) const {
    const std::string page = mask_stamp(read_file(web + "/" + name));
    EXPECT_TRUE(page == expected) << name << ": "
                                  << (page.starts_with("yesterday's")
                                          ? "kept"
                                          : "a page of " + versions_of_rows(page) + ", not of " +
                                                versions_of_rows(expected));
  }

  // Nothing in the web folder names the hidden user or shows his calls.
  void expect_no_trace_of_the_hidden_user() const {
    for (const auto& entry : fs::directory_iterator(web)) {
      std::string bytes = read_file(entry.path().string());
      std::transform(bytes.begin(), bytes.end(), bytes.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      for (const char* trace : {"hidden hugo", "shadow", "hideout"}) {
        EXPECT_EQ(bytes.find(trace), std::string::npos) << entry.path() << " shows " << trace;
      }
    }
  }

  // What one run racing a writer of `written` (the user file or the callers
  // log) may leave, `log_before` being the callers log as it was when the
  // writer started: each page the page of one whole version of its file, or
  // yesterday's, kept because the file kept changing; the Callers Log only
  // with a User Listing made in the same run; silence and status 0 when both
  // were published, status 1 when not; and nothing of the hidden user.
  void expect_whole_versions_or_kept(const testing_support::ProgramRun& run,
                                     const std::string& written, const std::string& log_before) {
    const std::string said = read_file(errors);
    expect_messages_of_their_own(said);
    EXPECT_LT(run.exit_status, 1000) << "ended by a signal";
    EXPECT_EQ(names_in_web(), both_pages);
    const std::string user_page = read_file(web + "/user.htm");
    const std::string callers = read_file(web + "/callers.htm");
    const bool users_kept = user_page == yesterdays_users;
    const bool calls_kept = callers == yesterdays_calls;
    EXPECT_EQ(run.exit_status, users_kept || calls_kept ? kept_status : 0) << said;
    EXPECT_TRUE(users_kept || calls_kept || said.empty()) << said;
    if (users_kept) {
      EXPECT_EQ(written, users) << "a user file left still was not published: " << said;
      EXPECT_TRUE(said_in_one_line(said, {users + " kept changing", "user.htm kept"})) << said;
      EXPECT_TRUE(calls_kept) << "calls published with no User Listing made";
      EXPECT_TRUE(said_in_one_line(said, {"callers.htm shows only the calls of the users on "
                                          "user.htm, which was not published (" +
                                              users,
                                          "callers.htm kept"}))
          << said;
    } else {
      const std::string page = mask_stamp(user_page);
      EXPECT_TRUE(page == users_page(0) || page == users_page(1))
          << "the User Listing of neither version: " << versions_of_rows(page);
      EXPECT_TRUE(!calls_kept || written == calls) << "a callers log left still was not published";
    }
    if (calls_kept && written == calls) {
      EXPECT_TRUE(said_in_one_line(said, {calls + " kept changing", "callers.htm kept"})) << said;
    } else if (!calls_kept) {
      // Calls are only ever added: every version of the log since its writer
      // started holds the calls it held then, and begins the log as it is now.
      const std::size_t rows = rows_of(callers);
      EXPECT_GE(rows, shown_calls(log_before).size() / call_size) << "calls missing";
      EXPECT_TRUE(mask_stamp(callers) == callers_page(read_file(calls), rows))
          << "not the Callers Log of the whole calls the log held at one time (" << rows
          << " rows)";
    }
    expect_no_trace_of_the_hidden_user();
  }

  ScratchFolder folder;
  std::string web = folder / "web";
  std::string users = folder / "user.bbs";
  std::string calls = folder / "callers.bbs";
  std::string errors = folder / "errors.txt";
  const std::vector<std::string> both_pages = {"callers.htm", "user.htm"};
  const std::string yesterdays_users = "yesterday's users";
  const std::string yesterdays_calls = "yesterday's calls";
  int versions_of = user_count;  // users in each version
  std::array<std::optional<std::string>, 2> users_pages;
};

// How a writer writes one of the data files while runs publish. Each burst
// goes on well past the start of the run (a second and a half; half a
// second for the copy and the calls), so that a run reading the file without
// waiting for it to be still would meet it in flux.
struct WriterCase {
  const char* name;
  const char* mode;   // file_writer's
  std::size_t piece;  // bytes; 0: a whole version in one write
  int users;          // in each version of the user file
  int pause_us;       // after each piece
  int burst_ms;       // the writing goes on at least this long; 0: one round
  bool writes_calls;  // the callers log; otherwise the user file
};

void PrintTo(const WriterCase& writer, std::ostream* to) { *to << writer.name; }

const WriterCase writers[] = {
    // Versions of ten thousand users, so that writes come while any reading
    // of the file lasts.
    {"UsersRewrittenWholeInOneWrite", "rewrite", 0, 10'000, 1000, 1500, false},
    // A mix of the versions throughout.
    {"UsersRewrittenRecordByRecord", "rewrite", user_size, user_count, 1000, 1500, false},
    // A part of a version, mostly not ending with a whole record.
    {"UsersCutAndCopiedBackInPieces", "copy", 1000, user_count, 1000, 500, false},
    // Calls added in pieces of less than a call.
    {"CallsAddedInPieces", "append", 100, user_count, 1000, 500, true},
};

class WhileAWriterWrites : public SettledPublishing,
                           public testing::WithParamInterface<WriterCase> {};

// Each page published is the page of one whole version of its file, never of
// a mix of versions or a part of one, and a page kept is said to be kept
// because its file kept changing.
TEST_P(WhileAWriterWrites, EveryPagePublishedIsOfOneWholeVersion) {
  skip_where_writers_cannot_race();
  const WriterCase& w = GetParam();
  use_versions_of(w.users);
  const std::string next_calls = folder / "next-calls.bbs";
  write_file(next_calls, calls_from(40, 10));
  // Two runs: in each, a writer of the users writes both versions in turn,
  // this one last.
  for (int version = 0; version < 2; ++version) {
    SCOPED_TRACE(testing::Message() << "run " << version + 1);
    put_yesterdays_pages();
    std::vector<std::string> arguments = {w.mode, w.writes_calls ? calls : users,
                                          std::to_string(w.piece), std::to_string(w.pause_us),
                                          std::to_string(w.burst_ms)};
    if (w.writes_calls) {
      arguments.push_back(next_calls);
    } else {
      arguments.push_back(version_file(1 - version));
      arguments.push_back(version_file(version));
    }
    const std::string log_before = read_file(calls);
    Writer writer(arguments);
    const auto run = publish_all(in_flux_settle_time);
    EXPECT_TRUE(writer.finished());
    expect_whole_versions_or_kept(run, w.writes_calls ? calls : users, log_before);
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, WhileAWriterWrites, testing::ValuesIn(writers),
                         [](const testing::TestParamInfo<WriterCase>& writer) {
                           return std::string(writer.param.name);
                         });

// The BBS's nightly event: the BBS ends, the event's run starts at once,
// and the users are still being saved, record by record, for a second (a
// slow disk), after which the file is left still. The run waits, with the
// settle time it has when none is set, until the file is still, and
// publishes both pages of the users as saved.
TEST_F(SettledPublishing, AUserFileJustSavedIsPublishedOnceStill) {
  skip_where_writers_cannot_race();
  put_yesterdays_pages();
  Writer writer({"rewrite", users, std::to_string(user_size), "10000", "0", version_file(0)});
  const auto run = publish({}, {users, calls, web}, nullptr);
  EXPECT_TRUE(writer.finished());
  EXPECT_EQ(run.exit_status, 0) << read_file(errors);
  EXPECT_EQ(read_file(errors), "");
  expect_published("user.htm", users_page(0));
  expect_published("callers.htm", callers_page(read_file(calls)));
}

// An empty user file is no night's list of users: one caught as the BBS
// recreates it, or cut by mistake. Both pages stay as they were, unless
// every call is to be shown, which does not depend on the users.
TEST_F(SettledPublishing, AnEmptyUserFileKeepsThePages) {
  write_file(users, "");
  for (const bool all_users : {false, true}) {
    SCOPED_TRACE(all_users ? "--all-users" : "users left out");
    put_yesterdays_pages();
    const auto run =
        publish_all(short_settle_time, all_users ? std::vector<std::string>{"--all-users"}
                                                 : std::vector<std::string>{});
    const std::string said = read_file(errors);
    expect_messages_of_their_own(said);
    EXPECT_EQ(run.exit_status, kept_status) << said;
    EXPECT_TRUE(said_in_one_line(said, {users, "holds no users", "user.htm kept"})) << said;
    expect_kept("user.htm");
    expect_callers_log_without_user_listing(all_users, said);
  }
}

// Whose calls to show is learnt from the reading the User Listing was made
// from: a user file that makes no page makes no Callers Log either (another
// reading of it would be a different file, and might see none of its hidden
// users), unless every call is to be shown.
TEST_F(SettledPublishing, WithoutAUserListingNoCallersLog) {
  const std::string whole = user_file_of_version(0);
  std::string unmarked = whole;
  unmarked[5 * user_size + layout::user::packed.offset_of(layout::user::length_mark)] = 0;
  struct Case {
    const char* what;
    std::string user_file;
    std::string said;
    bool rewritten_as_read;  // the fault shim rewrites it in place at every read
  };
  const Case cases[] = {
      {"a part-record after two users", whole.substr(0, 2 * user_size + 100),
       " holds 1020 bytes, not a whole number of 460-byte user records", false},
      {"a record without the length mark", unmarked, " is not wholly a user file of this BBS",
       false},
      {"rewritten in place as it is read, every time", whole, " kept changing", true},
  };
  for (const Case& c : cases) {
    if (c.rewritten_as_read && !shim_reaches_the_program()) {
      continue;  // LD_PRELOAD reaches only a program the system starts itself
    }
    for (const bool all_users : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (all_users ? ", --all-users" : ""));
      write_file(users, c.user_file);
      put_yesterdays_pages();
      std::vector<std::string> environment;
      if (c.rewritten_as_read) {
        environment = {"LD_PRELOAD=" FAULT_SHIM, "QUORIX_REWRITE_FILE=" + users,
                       "QUORIX_REWRITE_TIMES=100000",
                       "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
      }
      const auto run =
          publish(all_users ? std::vector<std::string>{"--all-users"} : std::vector<std::string>{},
                  {users, calls, web}, short_settle_time, environment);
      const std::string said = read_file(errors);
      expect_messages_of_their_own(said);
      EXPECT_EQ(run.exit_status, kept_status) << said;
      EXPECT_TRUE(said_in_one_line(said, {users + c.said, "user.htm kept"})) << said;
      expect_kept("user.htm");
      expect_callers_log_without_user_listing(all_users, said);
      EXPECT_EQ(names_in_web(), both_pages);
    }
  }
}

// A log the BBS adds calls to without a pause cannot hold a run: the run
// ends, publishing the calls the log held at one time, or keeping
// yesterday's page because the log kept changing. The log is long, so that
// calls are added while any reading of it lasts; every call is added in one
// write, so the log is whole at every moment, however the writer is held up.
TEST_F(SettledPublishing, ALogThatNeverStopsGrowingCannotHoldARun) {
  skip_where_writers_cannot_race();
  const std::string log_before = calls_from(0, 100'000);
  write_file(calls, log_before);
  const std::string next_calls = folder / "next-calls.bbs";
  write_file(next_calls, calls_from(100'000, 10));
  put_yesterdays_pages();
  Writer writer({"append", calls, std::to_string(call_size), "1000", "-1", next_calls});
  const auto run = publish_all(short_settle_time);
  writer.stop();
  expect_whole_versions_or_kept(run, calls, log_before);
}

// A user file caught mid-write, three 128-byte pieces of its first record
// (the length mark among them) written: a whole number of calls in size, and
// marked as a user file. Once it is still, it is refused for what it holds,
// as no whole number of user records, without a hint that the files were
// given the wrong way round, which they were not.
TEST_F(SettledPublishing, AUserFileLeftPartWrittenIsRefusedForWhatItHolds) {
  skip_where_writers_cannot_race();
  const std::string part = folder / "part.bbs";
  write_file(part, user_file_of_version(0).substr(0, 3 * call_size));
  put_yesterdays_pages();
  Writer writer({"copy", users, std::to_string(call_size), "10000", "0", part});
  const auto run = publish_all(in_flux_settle_time);
  EXPECT_TRUE(writer.finished());
  const std::string said = read_file(errors);
  expect_messages_of_their_own(said);
  EXPECT_EQ(run.exit_status, kept_status) << said;
  EXPECT_TRUE(said_in_one_line(
      said,
      {users + " holds 384 bytes, not a whole number of 460-byte user records", "user.htm kept"}))
      << said;
  EXPECT_EQ(said.find("wrong way round"), std::string::npos) << said;
  EXPECT_TRUE(said_in_one_line(
      said, {"callers.htm shows only the calls of the users on user.htm", "callers.htm kept"}))
      << said;
  expect_kept("user.htm");
  expect_kept("callers.htm");
}

// A file whose size does not say what it holds (a file of /proc, size 0)
// can never be read to a size seen before the reading: it is refused as
// such at once, not taken for a file that kept changing.
TEST_F(SettledPublishing, AFileTheSystemMakesAsItIsReadIsRefused) {
  if (testing_support::runs_windows_programs()) GTEST_SKIP() << "a file of Linux's /proc";
  put_yesterdays_pages();
  // Of /proc its size is 0, of /sys a page whatever it holds.
  for (const char* made_up :
       {"/proc/self/environ", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    SCOPED_TRACE(made_up);
    if (!fs::exists(made_up)) continue;
    put_yesterdays_pages();
    const auto run = publish({}, {users, made_up, web}, in_flux_settle_time);
    const std::string said = read_file(errors);
    expect_messages_of_their_own(said);
    EXPECT_EQ(run.exit_status, kept_status) << said;
    EXPECT_TRUE(said_in_one_line(
        said, {made_up, "is made by the system as it is read", "callers.htm kept"}))
        << said;
    expect_kept("callers.htm");
    expect_published("user.htm", users_page(1));
  }
}

}  // namespace
