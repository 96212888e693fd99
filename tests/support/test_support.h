// File: test_support.h
//
// Helpers shared by the tests: scratch folders, whole-file reads and writes,
// running a built program with its console captured, and rendering report
// output into a string.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "record_builder.h"
#include "report_support.h"

namespace testing_support {

// A fresh folder, removed with everything in it when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ScratchFolder(ScratchFolder&&) = delete;
  ScratchFolder& operator=(ScratchFolder&&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

struct RunOptions {
  std::string working_folder;            // empty: the test's own
  long long file_size_limit = -1;        // bytes; -1: none
  std::string console_file;              // standard output goes there instead of `console`
  bool console_appends = false;          // the console file is added to, not replaced
  bool console_closed = false;           // the program starts with standard output closed
  std::string error_file;                // standard error goes there instead of the test's own
  bool error_appends = false;            // the error file is added to, not replaced
  int more_files = -1;                   // files the program may open beyond its standard
                                         // handles (a descriptor limit); -1: no limit
  bool unprivileged = false;             // when run by root, run as nobody so permissions count
  unsigned time_limit = 0;               // seconds before the run is killed; 0: none
  std::vector<std::string> environment;  // NAME=value settings added for the run
};

struct ProgramRun {
  std::string console;  // every byte written to standard output
  int exit_status = 0;  // 0 to 255, or 1000 + signal number when killed
};

// Runs `program` with `arguments`, standard input empty, as a user would:
// with no signal dispositions of the test's own. When the environment names
// a PROGRAM_RUNNER (such as wine, for Windows programs), the program is run
// through it, and a start the runner itself fails (status 1 with nothing
// written) is tried up to twice more.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const RunOptions& options = {});

// The program to run: the environment variable `variable` when set, or else
// `built`, the path the build gave it.
std::string program_path(const char* variable, const char* built);

// Whether the programs under test are Windows programs (run through wine).
bool runs_windows_programs();

// Everything `write` puts into a page, as stored in the file, written
// through a buffer of `buffer_size` bytes.
std::string render(const std::function<void(report::PageWriter&)>& write,
                   std::size_t buffer_size = report::PageWriter::default_buffer_size);

// The buffer sizes every page must come out the same through: one byte, an
// odd few, a small block, and the programs' own.
inline constexpr std::size_t tested_buffer_sizes[] = {1, 7, 4096,
                                                      report::PageWriter::default_buffer_size};

// The page (or pages, one after another) with each generation stamp
// replaced by "MM/DD/YY HH:MM:SS".
std::string mask_stamp(std::string page);

// The generation stamp of a page, or "" when the heading has none.
std::string stamp_of(const std::string& page);

// `count` users of random text (any byte but NUL, markup and CP437 letters
// among them, fields of every length up to their width and past it), random
// numbers and stamps, and about one in four hidden or deleted: the same users
// for the same seed on every machine.
std::vector<sample::User> random_users(unsigned seed, int count);

// Numbers drawn from `seed`, the same on every machine (xorshift64), for
// seeded tables of test data.
class SeededNumbers {
 public:
  explicit SeededNumbers(unsigned seed) : state_(0x9E3779B97F4A7C15ULL ^ seed) {}
  std::uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }

 private:
  std::uint64_t state_;
};

// A user file of `count` users of `records`, each with `password`, whose
// first bytes were lost as a damaged disk loses them: replaced by `head`
// (zeros, or a callers log's bytes). Its other records stay where they were.
std::string user_file_with_head_replaced(const layout::Layout& records, int count,
                                         const std::string& password, const std::string& head);

}  // namespace testing_support
