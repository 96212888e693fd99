// bench_programs: times ROSTRIX and CALTRIX against cp of a page of the same
// size and against the floor (write_floor: cut the page and write as many
// bytes from user space, no formatting), alternating the three in one run
// on the same machine.
//
//   bench_programs GENERATOR ROSTRIX CALTRIX WRITE_FLOOR WORK_FOLDER [RUNS]
//
// For each size it generates the data file with the sample generator (kept
// in WORK_FOLDER for later runs), then runs the program, `cp` of its page and
// the floor RUNS times each, alternating, and prints the medians, the median
// of the rounds' ratios to cp and to the floor, the throughput and the
// program's peak resident memory. Every side overwrites an existing file of
// the page's size.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Measured {
  double seconds = 0;
  long peak_kib = 0;
};

// Runs `argv` with its console discarded; exits on any failure. Dirty pages
// left by the run before are written out first, untimed, so that neither
// side pays for the other's writeback.
Measured run(const std::vector<std::string>& argv) {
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
  int status = 0;
  rusage usage{};
  const pid_t waited = ::wait4(child, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    (void)std::fprintf(stderr, "%s failed (status %d)\n", argv[0].c_str(), status);
    std::exit(1);
  }
  // glibc declares the rusage fields inside unions.
  const long peak_kib = usage.ru_maxrss;  // NOLINT(cppcoreguidelines-pro-type-union-access)
  return {std::chrono::duration<double>(end - start).count(), peak_kib};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Case {
  const char* program_name;
  std::string program;
  const char* generator_kind;
  long records;
};

void measure(const Case& c, const std::string& generator, const std::string& floor,
             const std::filesystem::path& work, int runs) {
  const std::string data =
      (work / (std::string(c.generator_kind) + "-" + std::to_string(c.records) + ".bbs")).string();
  if (!std::filesystem::exists(data)) {
    run({generator, c.generator_kind, data, std::to_string(c.records)});
  }
  const std::string page = (work / "page.htm").string();
  const std::string copy = (work / "copy.htm").string();
  const std::string floor_page = (work / "floor.htm").string();
  run({c.program, data, page});  // warm the page cache for every side
  const std::string page_bytes = std::to_string(std::filesystem::file_size(page));
  run({"cp", page, copy});
  run({floor, floor_page, page_bytes});

  std::vector<double> program_times, cp_times, floor_times, ratios, floor_ratios;
  long peak_kib = 0;
  for (int i = 0; i < runs; ++i) {
    const Measured program = run({c.program, data, page});
    const Measured cp = run({"cp", page, copy});
    const Measured bare = run({floor, floor_page, page_bytes});
    program_times.push_back(program.seconds);
    cp_times.push_back(cp.seconds);
    floor_times.push_back(bare.seconds);
    ratios.push_back(program.seconds / cp.seconds);
    floor_ratios.push_back(program.seconds / bare.seconds);
    peak_kib = std::max(peak_kib, program.peak_kib);
  }
  const double page_mb = static_cast<double>(std::filesystem::file_size(page)) / 1e6;
  const double seconds = median(program_times);
  (void)std::printf(
      "| %s | %ld | %.1f | %.3f | %.3f | %.3f | %.2f | %.2f | %.2f M | %.0f | %.2f |\n",
      c.program_name, c.records, page_mb, seconds, median(cp_times), median(floor_times),
      median(ratios), median(floor_ratios), static_cast<double>(c.records) / seconds / 1e6,
      page_mb / seconds, static_cast<double>(peak_kib) / 1024);
  (void)std::fflush(stdout);
  std::filesystem::remove(page);
  std::filesystem::remove(copy);
  std::filesystem::remove(floor_page);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 6 || argc > 7) {
    (void)std::fputs(
        "usage: bench_programs GENERATOR ROSTRIX CALTRIX WRITE_FLOOR WORK_FOLDER [RUNS]\n", stderr);
    return 2;
  }
  const std::string generator = argv[1];
  const std::string floor = argv[4];
  const std::filesystem::path work = argv[5];
  const int runs = argc == 7 ? static_cast<int>(std::strtol(argv[6], nullptr, 10)) : 5;
  if (runs < 1) {
    (void)std::fputs("RUNS must be a whole number of at least 1\n", stderr);
    return 2;
  }
  std::filesystem::create_directories(work);

  const Case cases[] = {
      {"ROSTRIX", argv[2], "users", 1000},      {"ROSTRIX", argv[2], "users", 100000},
      {"ROSTRIX", argv[2], "users", 1000000},   {"CALTRIX", argv[3], "callers", 1000},
      {"CALTRIX", argv[3], "callers", 1000000}, {"CALTRIX", argv[3], "callers", 4000000},
  };
  (void)std::printf(
      "%d runs each, alternating with cp of the same page and the floor (writing as many "
      "bytes)\n\n",
      runs);
  (void)std::printf(
      "| program | records | page MB | median s | cp median s | floor median s | ratio to cp | "
      "ratio to floor | records/s | output MB/s | peak RSS MiB |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const Case& c : cases) measure(c, generator, floor, work, runs);
  return 0;
}
