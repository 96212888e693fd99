// bench_programs: measures ROSTRIX, CALTRIX and quorix-publish on one machine
// in one run.
//
//   bench_programs [--quick] GENERATOR ROSTRIX CALTRIX WRITE_FLOOR QUORIX_PUBLISH
//                  WORK_FOLDER [RUNS]
//
// First it counts the instructions per record of each report program on
// 100,000 records, the page written to /dev/null (perf stat when the machine
// lets it count instructions, callgrind otherwise): the figure to steer by,
// as it does not vary with the machine's load. Then, for each size, it times
// the program against `cp` of its page, against the floor (write_floor:
// cut the page and write as many bytes from user space, no formatting) and
// against the reading floor (write_floor --read: the same, reading the data
// file as well), alternating, in the work folder and again on tmpfs
// (/dev/shm) where disk writeback cannot blur the figures; it prints the medians, the median of the
// rounds' ratios, the throughput and the program's peak resident memory.
// Then it compares quorix-publish with and without --utf8, by instructions
// and by time, on calls that are all listed users' (so every call is on the
// Callers Log); last, the instructions of leaving users out: quorix-publish
// by default against --all-users. Every side overwrites an existing file of
// the page's size.
// Data files are generated with the sample generator and kept in WORK_FOLDER
// for later runs; --quick times smaller files.
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The measured files never change: quorix-publish reads each again at once,
// so that no run waits, and the second reading is measured too.
constexpr char no_settle_wait[] = "--settle-time=0";

// Set on Ctrl-C, so the run stops through main and the tmpfs files go too.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
volatile std::sig_atomic_t interrupted = 0;

extern "C" void note_interrupt(int /*signal*/) { interrupted = 1; }

struct Measured {
  double seconds = 0;
  long peak_kib = 0;
  int status = 0;
  bool succeeded = false;
};

// Runs `argv` with its console output discarded. Dirty pages left by the run
// before are written out first, untimed, so that no side pays for another's
// writeback.
Measured launch(const std::vector<std::string>& argv) {
  if (interrupted != 0) throw std::runtime_error("interrupted");
  ::sync();
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const auto& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  (void)std::fflush(stdout);  // or the child would write our buffered lines again
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    ::execvp(pointers[0], pointers.data());
    _exit(127);
  }
  if (child < 0) throw std::runtime_error("cannot start " + argv[0]);
  Measured measured;
  rusage usage{};
  const pid_t waited = ::wait4(child, &measured.status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (interrupted != 0) throw std::runtime_error("interrupted");
  measured.seconds = std::chrono::duration<double>(end - start).count();
  // glibc declares the rusage fields inside unions.
  measured.peak_kib = usage.ru_maxrss;  // NOLINT(cppcoreguidelines-pro-type-union-access)
  measured.succeeded =
      waited == child && WIFEXITED(measured.status) && WEXITSTATUS(measured.status) == 0;
  return measured;
}

Measured run(const std::vector<std::string>& argv) {
  Measured measured = launch(argv);
  if (!measured.succeeded) {
    throw std::runtime_error(argv[0] + " failed (status " + std::to_string(measured.status) + ")");
  }
  return measured;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<unsigned long long> number_at(std::string_view text) {
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// Both count user space only, so their figures can be compared.
enum class Counter { perf, callgrind };

const char* counter_name(Counter counter) {
  return counter == Counter::perf ? "perf stat -e instructions:u" : "valgrind --tool=callgrind";
}

std::vector<std::string> counting(Counter counter, const fs::path& log,
                                  const std::vector<std::string>& argv) {
  std::vector<std::string> full =
      counter == Counter::perf
          ? std::vector<std::string>{"perf",           "stat", "-x,",        "-e",
                                     "instructions:u", "-o",   log.string(), "--"}
          : std::vector<std::string>{"valgrind", "--tool=callgrind",
                                     "--callgrind-out-file=/dev/null",
                                     "--log-file=" + log.string()};
  full.insert(full.end(), argv.begin(), argv.end());
  return full;
}

std::optional<unsigned long long> parse_count(Counter counter, const std::string& log) {
  if (counter == Counter::callgrind) {
    constexpr std::string_view label = "Collected : ";
    const std::size_t at = log.find(label);
    if (at == std::string::npos) return std::nullopt;
    return number_at(std::string_view(log).substr(at + label.size()));
  }
  // perf -x, writes "COUNT,UNIT,EVENT,...", or "<not supported>,..." in the count.
  const std::size_t event = log.find(",instructions");
  if (event == std::string::npos) return std::nullopt;
  const std::size_t line = log.rfind('\n', event);
  return number_at(std::string_view(log).substr(line == std::string::npos ? 0 : line + 1));
}

Counter choose_counter(const fs::path& log) {
  if (launch(counting(Counter::perf, log, {"true"})).succeeded &&
      parse_count(Counter::perf, read_text(log))) {
    return Counter::perf;
  }
  return Counter::callgrind;
}

unsigned long long count_instructions(Counter counter, const fs::path& log,
                                      const std::vector<std::string>& argv) {
  run(counting(counter, log, argv));
  const auto count = parse_count(counter, read_text(log));
  if (!count) throw std::runtime_error("no instruction count in " + log.string());
  return *count;
}

// The tmpfs side's folder, removed with everything in it when the run ends.
class TmpfsFolder {
 public:
  TmpfsFolder() = default;
  TmpfsFolder(const TmpfsFolder&) = delete;
  TmpfsFolder& operator=(const TmpfsFolder&) = delete;
  TmpfsFolder(TmpfsFolder&&) = delete;
  TmpfsFolder& operator=(TmpfsFolder&&) = delete;
  ~TmpfsFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }

  // Empty, with `note` saying why, when /dev/shm is not a tmpfs.
  const fs::path& open(std::string& note) {
    struct statfs status {};
    if (::statfs("/dev/shm", &status) != 0 || status.f_type != TMPFS_MAGIC) {
      note = "no tmpfs at /dev/shm: tmpfs not measured";
      return path_;
    }
    path_ = fs::path("/dev/shm") / ("quorix-bench-" + std::to_string(::getpid()));
    fs::create_directories(path_);
    return path_;
  }

 private:
  fs::path path_;
};

// Whether `folder` has `bytes` free, with room to spare; says in `notes` if not.
bool has_room(const fs::path& folder, unsigned long long bytes, const std::string& what,
              std::vector<std::string>& notes) {
  constexpr unsigned long long spare = 64ull << 20;
  struct statvfs status {};
  const unsigned long long free =
      ::statvfs(folder.c_str(), &status) == 0
          ? static_cast<unsigned long long>(status.f_bavail) * status.f_frsize
          : 0;
  if (free >= bytes + spare) return true;
  notes.push_back(what + ": tmpfs skipped, " + std::to_string(free >> 20) + " MiB free in " +
                  folder.string() + ", " + std::to_string((bytes + spare) >> 20) + " MiB needed");
  return false;
}

struct Tools {
  std::string generator, rostrix, caltrix, floor, publish;
  Counter counter = Counter::callgrind;
};

std::string data_file(const Tools& tools, const fs::path& work, const char* kind, long records) {
  const fs::path data = work / (std::string(kind) + "-" + std::to_string(records) + ".bbs");
  if (!fs::exists(data)) run({tools.generator, kind, data.string(), std::to_string(records)});
  return data.string();
}

// A callers log of `records` calls all made by listed users among the first
// `users` of the generator's user file: quorix-publish shows every call.
std::string listed_calls_file(const Tools& tools, const fs::path& work, long records, long users) {
  const fs::path data = work / ("listed-callers-" + std::to_string(records) + "-of-" +
                                std::to_string(users) + ".bbs");
  if (!fs::exists(data)) {
    run({tools.generator, "listed-callers", data.string(), std::to_string(records),
         std::to_string(users)});
  }
  return data.string();
}

struct Case {
  const char* program_name;
  std::string program;
  const char* generator_kind;
  long records;
};

void count_per_record(const Case& c, const Tools& tools, const fs::path& work) {
  const std::string data = data_file(tools, work, c.generator_kind, c.records);
  const auto count =
      count_instructions(tools.counter, work / "count.log", {c.program, data, "/dev/null"});
  (void)std::printf("| %s | %ld | %.1f M | %.0f |\n", c.program_name, c.records,
                    static_cast<double>(count) / 1e6,
                    static_cast<double>(count) / static_cast<double>(c.records));
  (void)std::fflush(stdout);
}

void measure(const Case& c, const Tools& tools, const fs::path& work, const fs::path& tmpfs,
             int runs, std::vector<std::string>& notes) {
  const std::string data = data_file(tools, work, c.generator_kind, c.records);
  const std::string page = (work / "page.htm").string();
  const std::string copy = (work / "copy.htm").string();
  const std::string floor_page = (work / "floor.htm").string();
  run({c.program, data, page});  // warm the page cache for every side
  const auto bytes = fs::file_size(page);
  const std::string page_bytes = std::to_string(bytes);
  // The floor, and the floor that also reads the data file.
  const auto floor = [&](const std::string& path) {
    return std::vector<std::string>{tools.floor, path, page_bytes};
  };
  const auto read_floor = [&](const std::string& path) {
    return std::vector<std::string>{tools.floor, "--read", data, path, page_bytes};
  };
  run({"cp", page, copy});
  run(floor(floor_page));

  const std::string label = std::string(c.program_name) + " " + std::to_string(c.records);
  const bool on_tmpfs = !tmpfs.empty() && has_room(tmpfs, 2 * bytes, label, notes);
  const std::string tmpfs_page = (tmpfs / "page.htm").string();
  const std::string tmpfs_floor = (tmpfs / "floor.htm").string();
  if (on_tmpfs) {
    run({c.program, data, tmpfs_page});
    run(floor(tmpfs_floor));
  }

  std::vector<double> program_times, cp_times, floor_times, ratios, floor_ratios, read_ratios;
  std::vector<double> tmpfs_times, tmpfs_floor_times, tmpfs_ratios, tmpfs_read_ratios;
  long peak_kib = 0;
  for (int i = 0; i < runs; ++i) {
    const Measured program = run({c.program, data, page});
    const Measured cp = run({"cp", page, copy});
    const Measured bare = run(floor(floor_page));
    const Measured reading = run(read_floor(floor_page));
    program_times.push_back(program.seconds);
    cp_times.push_back(cp.seconds);
    floor_times.push_back(bare.seconds);
    ratios.push_back(program.seconds / cp.seconds);
    floor_ratios.push_back(program.seconds / bare.seconds);
    read_ratios.push_back(program.seconds / reading.seconds);
    peak_kib = std::max(peak_kib, program.peak_kib);
    if (on_tmpfs) {
      const Measured in_memory = run({c.program, data, tmpfs_page});
      const Measured in_memory_floor = run(floor(tmpfs_floor));
      const Measured in_memory_reading = run(read_floor(tmpfs_floor));
      tmpfs_times.push_back(in_memory.seconds);
      tmpfs_floor_times.push_back(in_memory_floor.seconds);
      tmpfs_ratios.push_back(in_memory.seconds / in_memory_floor.seconds);
      tmpfs_read_ratios.push_back(in_memory.seconds / in_memory_reading.seconds);
      peak_kib = std::max(peak_kib, in_memory.peak_kib);
    }
  }
  char tmpfs_cells[80] = " - | - | - | - ";
  if (on_tmpfs) {
    (void)std::snprintf(tmpfs_cells, sizeof tmpfs_cells, " %.3f | %.3f | %.2f | %.2f ",
                        median(tmpfs_times), median(tmpfs_floor_times), median(tmpfs_ratios),
                        median(tmpfs_read_ratios));
  }
  const double page_mb = static_cast<double>(bytes) / 1e6;
  const double seconds = median(program_times);
  (void)std::printf(
      "| %s | %ld | %.1f | %.3f | %.3f | %.3f | %.2f | %.2f | %.2f |%s| %.2f M | %.0f | %.2f |\n",
      c.program_name, c.records, page_mb, seconds, median(cp_times), median(floor_times),
      median(ratios), median(floor_ratios), median(read_ratios), tmpfs_cells,
      static_cast<double>(c.records) / seconds / 1e6, page_mb / seconds,
      static_cast<double>(peak_kib) / 1024);
  (void)std::fflush(stdout);
  for (const auto& file : {page, copy, floor_page}) fs::remove(file);
  if (on_tmpfs) {
    fs::remove(tmpfs_page);
    fs::remove(tmpfs_floor);
  }
}

// The share of --utf8 in quorix-publish: one row of the table.
struct PublishRow {
  std::string measure;
  long users, calls;
  double plain, utf8, ratio;
};

void print_row(const PublishRow& row, int decimals) {
  constexpr double target = 1.3;
  char plain[32];
  char utf8[32];
  (void)std::snprintf(plain, sizeof plain, "%.*f", decimals, row.plain);
  (void)std::snprintf(utf8, sizeof utf8, "%.*f", decimals, row.utf8);
  (void)std::printf("| %s | %ld | %ld | %s | %s | %.2f | %s |\n", row.measure.c_str(), row.users,
                    row.calls, plain, utf8, row.ratio, row.ratio <= target ? "yes" : "NO");
  (void)std::fflush(stdout);
}

std::vector<std::string> publishing(const Tools& tools, bool utf8, const std::string& users,
                                    const std::string& calls, const fs::path& web) {
  if (utf8) return {tools.publish, no_settle_wait, "--utf8", users, calls, web.string()};
  return {tools.publish, no_settle_wait, users, calls, web.string()};
}

unsigned long long folder_bytes(const fs::path& folder) {
  unsigned long long bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder)) bytes += entry.file_size();
  return bytes;
}

// Plain and --utf8 alternately, each first in every other round so neither
// always runs after the other.
void time_publish(const Tools& tools, const std::string& users, const std::string& calls,
                  const fs::path& web, int runs, PublishRow row) {
  std::vector<double> plain_times, utf8_times, ratios;
  for (int i = 0; i < runs; ++i) {
    double seconds[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
      const bool utf8 = (side + i) % 2 == 1;
      seconds[utf8 ? 1 : 0] = run(publishing(tools, utf8, users, calls, web)).seconds;
    }
    plain_times.push_back(seconds[0]);
    utf8_times.push_back(seconds[1]);
    ratios.push_back(seconds[1] / seconds[0]);
  }
  row.plain = median(plain_times);
  row.utf8 = median(utf8_times);
  row.ratio = median(ratios);
  print_row(row, 3);
}

struct Sizes {
  std::vector<long> users, calls;
  long publish_users, publish_calls;
};

void measure_publish(const Tools& tools, const Sizes& sizes, const fs::path& work,
                     const fs::path& tmpfs, int runs, std::vector<std::string>& notes) {
  constexpr long counted_users = 20000;
  constexpr long counted_calls = 100000;
  const fs::path counted_web = work / "web-counted";
  fs::create_directories(counted_web);
  const std::string few_users = data_file(tools, work, "users", counted_users);
  const std::string few_calls = listed_calls_file(tools, work, counted_calls, counted_users);
  const fs::path log = work / "count.log";
  const auto plain = count_instructions(
      tools.counter, log, publishing(tools, false, few_users, few_calls, counted_web));
  const auto utf8 = count_instructions(tools.counter, log,
                                       publishing(tools, true, few_users, few_calls, counted_web));
  print_row(
      {std::string("M instructions, ") + (tools.counter == Counter::perf ? "perf" : "callgrind"),
       counted_users, counted_calls, static_cast<double>(plain) / 1e6,
       static_cast<double>(utf8) / 1e6, static_cast<double>(utf8) / static_cast<double>(plain)},
      1);
  fs::remove_all(counted_web);

  const std::string users = data_file(tools, work, "users", sizes.publish_users);
  const std::string calls =
      listed_calls_file(tools, work, sizes.publish_calls, sizes.publish_users);
  const fs::path web = work / "web";
  fs::create_directories(web);
  run(publishing(tools, false, users, calls, web));
  run(publishing(tools, true, users, calls, web));
  const unsigned long long bytes = folder_bytes(web);  // the --utf8 pages, the larger
  time_publish(tools, users, calls, web, runs,
               {"median s, disk", sizes.publish_users, sizes.publish_calls, 0, 0, 0});
  fs::remove_all(web);

  // The new pages are written beside the old ones before the rename.
  if (!tmpfs.empty() && has_room(tmpfs, 2 * bytes, "quorix-publish", notes)) {
    const fs::path in_memory = tmpfs / "web";
    fs::create_directories(in_memory);
    run(publishing(tools, false, users, calls, in_memory));
    run(publishing(tools, true, users, calls, in_memory));
    time_publish(tools, users, calls, in_memory, runs,
                 {"median s, tmpfs", sizes.publish_users, sizes.publish_calls, 0, 0, 0});
    fs::remove_all(in_memory);
  }
}

// What leaving users out costs: quorix-publish by default against
// --all-users, by instructions, on calls that are all listed users', so that
// both write the same pages and the difference is the looking up.
void measure_left_out(const Tools& tools, const fs::path& work) {
  constexpr long users = 2000;
  constexpr long calls = 50000;
  constexpr double target = 1.2;
  const std::string user_file = data_file(tools, work, "users", users);
  const std::string callers_log = listed_calls_file(tools, work, calls, users);
  const fs::path web = work / "web-left-out";
  fs::create_directories(web);
  const fs::path log = work / "count.log";
  const auto every_user = count_instructions(
      tools.counter, log,
      {tools.publish, no_settle_wait, "--all-users", user_file, callers_log, web.string()});
  const auto left_out = count_instructions(
      tools.counter, log, {tools.publish, no_settle_wait, user_file, callers_log, web.string()});
  fs::remove_all(web);
  const double ratio = static_cast<double>(left_out) / static_cast<double>(every_user);
  (void)std::printf("| %ld | %ld | %.2f | %.2f | %.3f | %s |\n", users, calls,
                    static_cast<double>(every_user) / 1e6, static_cast<double>(left_out) / 1e6,
                    ratio, ratio <= target ? "yes" : "NO");
  (void)std::fflush(stdout);
}

void print_notes(std::vector<std::string>& notes) {
  if (!notes.empty()) (void)std::printf("\n");
  for (const auto& note : notes) (void)std::printf("Note: %s.\n", note.c_str());
  notes.clear();
}

int benchmark(const Tools& given, const fs::path& work, int runs, bool quick) {
  fs::create_directories(work);
  Tools tools = given;
  tools.counter = choose_counter(work / "count.log");
  TmpfsFolder tmpfs_folder;
  std::vector<std::string> notes;
  std::string no_tmpfs;
  const fs::path& tmpfs = tmpfs_folder.open(no_tmpfs);
  if (!no_tmpfs.empty()) notes.push_back(no_tmpfs);

  constexpr long counted = 100000;
  (void)std::printf(
      "Instructions per record, counted with %s: the page written to /dev/null; the count is "
      "of the whole process, startup included (negligible at %ld records)\n\n"
      "| program | records | instructions | instructions/record |\n|---|---|---|---|\n",
      counter_name(tools.counter), counted);
  count_per_record({"ROSTRIX", tools.rostrix, "users", counted}, tools, work);
  count_per_record({"CALTRIX", tools.caltrix, "callers", counted}, tools, work);

  const Sizes sizes =
      quick ? Sizes{{1000, 10000}, {1000, 40000}, 10000, 100000}
            : Sizes{{1000, 100000, 1000000}, {1000, 1000000, 4000000}, 100000, 1000000};
  (void)std::printf(
      "\nWall time, median of %d runs: in %s the program alternates with cp of the same page, "
      "with the floor (writing as many bytes) and with the reading floor (the floor reading the "
      "data file as well), then on tmpfs (%s) with both floors; records/s and output MB/s from "
      "the median in %s\n\n"
      "| program | records | page MB | median s | cp median s | floor median s | ratio to cp | "
      "ratio to floor | ratio to reading floor | tmpfs median s | tmpfs floor median s | "
      "tmpfs ratio to floor | tmpfs ratio to reading floor | records/s | output MB/s | "
      "peak RSS MiB |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n",
      runs, work.string().c_str(),
      tmpfs.empty() ? "not measured" : tmpfs.parent_path().string().c_str(), work.string().c_str());
  for (const long records : sizes.users) {
    measure({"ROSTRIX", tools.rostrix, "users", records}, tools, work, tmpfs, runs, notes);
  }
  for (const long records : sizes.calls) {
    measure({"CALTRIX", tools.caltrix, "callers", records}, tools, work, tmpfs, runs, notes);
  }
  print_notes(notes);

  (void)std::printf(
      "\nquorix-publish --utf8 against the plain pages, every call on the Callers Log; wall "
      "time: %d rounds, the two alternating, the ratio the median of the rounds' ratios\n\n"
      "| measure | users | calls | plain | --utf8 | utf8/plain | within 1.3x |\n"
      "|---|---|---|---|---|---|---|\n",
      runs);
  measure_publish(tools, sizes, work, tmpfs, runs, notes);
  print_notes(notes);

  (void)std::printf(
      "\nquorix-publish leaving users out against --all-users, every call a listed user's; "
      "M instructions, counted with %s\n\n"
      "| users | calls | --all-users | default | default/--all-users | within 1.2x |\n"
      "|---|---|---|---|---|---|\n",
      counter_name(tools.counter));
  measure_left_out(tools, work);
  fs::remove(work / "count.log");
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool quick = !arguments.empty() && arguments[0] == "--quick";
  const std::size_t first = quick ? 1 : 0;
  if (arguments.size() < first + 6 || arguments.size() > first + 7) {
    (void)std::fputs(
        "usage: bench_programs [--quick] GENERATOR ROSTRIX CALTRIX WRITE_FLOOR QUORIX_PUBLISH "
        "WORK_FOLDER [RUNS]\n",
        stderr);
    return 2;
  }
  const Tools tools{arguments[first], arguments[first + 1], arguments[first + 2],
                    arguments[first + 3], arguments[first + 4]};
  const int runs = arguments.size() == first + 7
                       ? static_cast<int>(std::strtol(arguments[first + 6].c_str(), nullptr, 10))
                       : 5;
  if (runs < 1) {
    (void)std::fputs("RUNS must be a whole number of at least 1\n", stderr);
    return 2;
  }
  (void)std::signal(SIGINT, note_interrupt);
  (void)std::signal(SIGTERM, note_interrupt);
  try {
    return benchmark(tools, arguments[first + 5], runs, quick);
  } catch (const std::exception& problem) {
    (void)std::fprintf(stderr, "bench_programs: %s\n", problem.what());
    return 1;
  }
}
