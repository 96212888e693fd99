/*
 * Gives tests scratch folders, whole-file reads and writes, runs of a program as a child process,
 * rendered pages and made-up user records. A run forks, sets up the descriptors, limits, user and
 * environment its options ask for in the child, then replaces the child with the program while the
 * parent collects its console output and exit status. The environment variable PROGRAM_RUNNER puts
 * another program in front of the one tested and allows a failed start to be repeated. Most
 * failures of the helpers themselves are thrown as std::runtime_error, so they aren't mistaken for
 * results.
 */
#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace testing_support {

ScratchFolder::ScratchFolder() {
  // mkdtemp writes the chosen name over the six X's in place, so the pattern has to be a
  // modifiable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "quorix-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// Errors go into `ignored`, since an exception leaving a destructor would end the whole test
// process.
ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Tests may take permissions away; give them back so everything can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The permissions return before the iterator steps into the folder, which it couldn't list
    // otherwise. Links are passed over because changing one would change its target, perhaps
    // outside the scratch folder.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {

// Lowers the descriptor limit so that exactly `count` more files can be
// opened: new descriptors take the lowest free numbers.
bool limit_open_files(int count) {
  // Stops one past the last free number needed. With 1 and 2 open, 0 free and a count of 2, it
  // counts 0 and 3 and ends at 4, so just those two can be opened. A count of 0 gives a limit of
  // 0.
  int fd = 0;
  for (int free_found = 0; free_found < count; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0) ++free_found;
  }
  const rlimit limit{static_cast<rlim_t>(fd), static_cast<rlim_t>(fd)};
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Setup steps that fail in the child end it with a status of their own from 120 to 127, which the
// caller sees as the exit status.
ProgramRun run_once(const std::string& program, const std::vector<std::string>& arguments,
                    const RunOptions& options) {
  int console[2];
  if (::pipe(console) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv;
  // With a runner, execv starts the runner and the program's path becomes its first argument.
  // execv doesn't search PATH, so the runner must be given as a path.
  const char* runner = std::getenv("PROGRAM_RUNNER");
  if (runner != nullptr) argv.push_back(const_cast<char*>(runner));
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (!options.console_file.empty()) {
      ::close(console[1]);
      // The file takes the place of the pipe's write end, so the parent reads end of file and
      // `console` stays empty. A failed open leaves -1 here and dup2 then fails.
      console[1] =
          ::open(options.console_file.c_str(),
                 O_WRONLY | O_CREAT | (options.console_appends ? O_APPEND : O_TRUNC), 0666);
    }
    if (::dup2(console[1], STDOUT_FILENO) < 0) _exit(122);
    ::close(console[0]);
    ::close(console[1]);
    if (!options.error_file.empty()) {
      const int error =
          ::open(options.error_file.c_str(),
                 O_WRONLY | O_CREAT | (options.error_appends ? O_APPEND : O_TRUNC), 0666);
      if (error < 0 || ::dup2(error, STDERR_FILENO) < 0) _exit(121);
      ::close(error);
    }
    if (options.console_closed) ::close(STDOUT_FILENO);
    ::close(STDIN_FILENO);
    // Comes after the redirections, which need descriptors themselves, and after standard input is
    // closed, so that 0 counts among the free numbers.
    if (options.more_files >= 0 && !limit_open_files(options.more_files)) _exit(120);
    // Groups go before the user: once setuid has given up root, the other two calls would be
    // refused.
    if (options.unprivileged && ::getuid() == 0) {
      constexpr uid_t nobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
        _exit(125);
    }
    // The output files were opened before this, so their relative paths start from the caller's
    // folder, while a relative program path starts from the new one.
    if (!options.working_folder.empty() && ::chdir(options.working_folder.c_str()) != 0) _exit(126);
    if (options.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
    }
    // Splits at the first equals sign, so "A=b=c" sets A to "b=c".
    for (const std::string& setting : options.environment) {
      const std::size_t equals = setting.find('=');
      if (::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1) != 0) {
        _exit(123);
      }
    }
    // A killed run shows as killed by SIGALRM.
    if (options.time_limit > 0) ::alarm(options.time_limit);
    ::execv(argv[0], argv.data());
    // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
    // unwritten, which exit would flush a second time.
    _exit(127);
  }
  ::close(console[1]);
  ProgramRun run;
  char chunk[4096];
  // Reading ends once every write end is closed, hence the parent's own close above. Waiting for
  // the child before draining the pipe could hang both, with the child blocked on a full pipe.
  for (;;) {
    const ssize_t got = ::read(console[0], chunk, sizeof chunk);
    if (got <= 0) break;
    run.console.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(console[0]);
  int status = 0;
  pid_t waited = -1;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != child) throw std::runtime_error("waitpid failed");
  // Exit statuses stop at 255, so a signal can't be confused with one: SIGALRM, 14, gives 1014.
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  return run;
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const RunOptions& options) {
  ProgramRun run = run_once(program, arguments, options);
  // The programs print their banner (or, ending with 1, a message on
  // standard error) before anything else, so a run through a runner that
  // ends with 1 having written nothing never reached the program: wine now and then loses its
  // wineserver connection while starting. Such a start is tried again.
  if (std::getenv("PROGRAM_RUNNER") == nullptr) return run;
  // Standard error can be checked only if it went to a file. If that file's size can't be read,
  // file_size returns the largest value, which counts as something written.
  const auto wrote_nothing = [&] {
    std::error_code unknown;
    return run.console.empty() && (options.error_file.empty() ||
                                   std::filesystem::file_size(options.error_file, unknown) == 0);
  };
  // Three starts at most; the last result is returned whatever it is.
  for (int retry = 0; retry < 2 && run.exit_status == 1 && wrote_nothing(); ++retry) {
    (void)std::fprintf(stderr, "%s did not start %s; trying again\n", std::getenv("PROGRAM_RUNNER"),
                       program.c_str());
    run = run_once(program, arguments, options);
  }
  return run;
}

std::string program_path(const char* variable, const char* built) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : built;
}

bool runs_windows_programs() {
  const char* rostrix = std::getenv("ROSTRIX_PROGRAM");
  return rostrix != nullptr && std::string_view(rostrix).ends_with(".exe");
}

// The page is closed before it is read back, so the result is what reached the file. The folder is
// removed on return.
std::string render(const std::function<void(report::PageWriter&)>& write, std::size_t buffer_size) {
  ScratchFolder folder;
  const std::string path = folder / "page";
  auto created = report::create_page_file(path, {}, buffer_size);
  if (!created.page) throw std::runtime_error("cannot create " + path);
  auto& page = created.page;
  write(*page);
  if (!page->close()) throw std::runtime_error("cannot close " + path);
  return read_file(path);
}

namespace {
constexpr std::string_view stamp_lead = "BBS</a> Status Report - ";
}  // namespace

std::string stamp_of(const std::string& page) {
  const std::size_t at = page.find(stamp_lead);
  if (at == std::string::npos) return {};
  return page.substr(at + stamp_lead.size(), report::clock_stamp_size);
}

// Puts fixed text over every stamp, so pages written at different times can be compared.
std::string mask_stamp(std::string page) {
  for (std::size_t at = page.find(stamp_lead); at != std::string::npos;
       at = page.find(stamp_lead, at + 1)) {
    page.replace(at + stamp_lead.size(), report::clock_stamp_size, "MM/DD/YY HH:MM:SS");
  }
  return page;
}

// The same seed gives the same users. Braced initializers are evaluated left to right, so the
// draws keep their order; adding or moving one changes the users of every seed.
std::vector<sample::User> random_users(unsigned seed, int count) {
  SeededNumbers numbers(seed);
  const auto next = [&numbers] { return numbers.next(); };
  const auto text = [&next](std::size_t width) {
    // Lengths run from 0 to two bytes more than the field holds, so text too long for its field
    // occurs too. The bytes run from 1 to 255, never NUL.
    std::string value(next() % (width + 3), '\0');
    for (char& c : value) c = static_cast<char>(1 + next() % 255);
    return value;
  };
  const auto word = [&next] { return static_cast<std::uint16_t>(next()); };
  std::vector<sample::User> users;
  for (int i = 0; i < count; ++i) {
    sample::User user{text(layout::user::name.width),
                      text(layout::user::location.width),
                      text(layout::user::alias.width),
                      text(layout::user::password.width),
                      word(),
                      word(),
                      word(),
                      word()};
    // One draw in eight sets not_in_user_list and one in eight the deleted flag, shifted by 0 or 8
    // bits. The mask 0xEF keeps bit 0x10 of the drawn byte out of the flags.
    switch (next() % 8) {
      case 0:
        user.flags = static_cast<unsigned char>(layout::user::not_in_user_list | (next() & 0xEF));
        break;
      case 1:
        user.deletion_flags = static_cast<std::uint16_t>(layout::user::deleted << (next() % 2 * 8));
        break;
      default:
        user.flags = static_cast<unsigned char>(next() & 0xEF);
    }
    users.push_back(user);
  }
  return users;
}

std::string user_file_with_head_replaced(const layout::Layout& records, int count,
                                         const std::string& password, const std::string& head) {
  std::string file;
  for (int user = 0; user < count; ++user) {
    sample::append_user(file, records,
                        {"User " + std::to_string(user), "Place", "Alias", password});
  }
  // The head overwrites as many bytes as it has, so later records stay at their offsets as long as
  // it is no longer than the file.
  return file.replace(0, head.size(), head);
}

}  // namespace testing_support
