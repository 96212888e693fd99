// The BBS's node files, read settled.
#include "reading/node_files.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "ascii.h"
#include "command_line/waits.h"
#include "messages.h"
#include "privacy/name_table.h"
#include "web_folder/web_folder.h"

namespace publish {
namespace {

using report::platform::File;
using report::platform::FileState;
using report::platform::Path;
using Clock = std::chrono::steady_clock;
namespace node = layout::node;

// The names a node's files have in the folder, as stored; empty: none.
struct NodeNames {
  std::string on_line;
  std::string last_user;
  std::string statistics;
};
using FolderNames = std::array<NodeNames, node::tasks>;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The task a lower-case name "STEMxx.bbs" is of, or -1.
int task_of(std::string_view lower, std::string_view stem) {
  if (lower.size() != stem.size() + 2 + node::extension.size() || !lower.starts_with(stem) ||
      !lower.ends_with(node::extension)) {
    return -1;
  }
  const int high = hex_digit(lower[stem.size()]);
  const int low = hex_digit(lower[stem.size() + 1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Takes `name` for a file whose name it is in some case: of several names of
// one file in different cases (a folder where case counts), the lower-case
// one, as the Unix port writes it, else the first in byte order.
void take_name(std::string& taken, const std::string& name, const std::string& lower) {
  if (taken.empty() || (name == lower && taken != lower)) taken = name;
}

// Every node's files in the folder, names compared in any case. Nothing
// when the folder cannot be listed, with the system's why.
std::optional<FolderNames> node_files_in(const Path& folder, report::platform::ErrorCode& error) {
  const OpenedWebFolder opened = WebFolder::open(folder);
  if (!opened.folder) {
    error = opened.error;
    return std::nullopt;
  }
  WebFolder::Names listed = opened.folder->listed_names();
  if (listed.error != 0) {
    error = listed.error;
    return std::nullopt;
  }
  std::vector<std::string> names = std::move(listed.names);
  std::sort(names.begin(), names.end());
  FolderNames found;
  for (const std::string& name : names) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return report::ascii_lower(c); });
    if (lower == node::last_user_of_task_0) take_name(found[0].last_user, name, lower);
    if (const int task = task_of(lower, node::on_line_stem); task >= 0) {
      take_name(found[static_cast<std::size_t>(task)].on_line, name, lower);
    }
    // Task 0's is lastuser.bbs; "lastus00.bbs" is no file of the BBS's.
    if (const int task = task_of(lower, node::last_user_stem); task > 0) {
      take_name(found[static_cast<std::size_t>(task)].last_user, name, lower);
    }
    if (const int task = task_of(lower, node::statistics_stem); task >= 0) {
      take_name(found[static_cast<std::size_t>(task)].statistics, name, lower);
    }
  }
  return found;
}

Path path_in(const Path& folder, const std::string& name) {
  Path path = folder;
  // A Windows path (of wide characters) may end in either separator.
  const bool ends_in_separator =
      !path.empty() &&
      (path.back() == '/' || (sizeof(Path::value_type) > 1 && path.back() == '\\'));
  if (!ends_in_separator) path += '/';
  path.append(name.begin(), name.end());
  return path;
}

// A node file as one reading took it, to be read again.
struct TakenFile {
  Path path;
  File file;
  FileState before;
  report::ReadTrace trace;
};

// What one reading of a node's files came to.
struct NodeTake {
  unsigned task = 0;
  bool changed = false;  // a file was cut as it was read: read again
  std::vector<std::unique_ptr<TakenFile>> files;
  std::optional<NodeCaller> caller;
  std::optional<NodeStatistics> statistics;
  std::vector<std::string> said;
};

// What is left out for a node file's fault, said after its reason.
using LeftOut = std::string (*)(std::string_view reason, unsigned task);

// Opens a node file and takes its state: nothing, with `take` told why,
// when it went or is no regular file.
TakenFile* open_node_file(NodeTake& take, const Path& path, LeftOut left_out,
                          const ReadingHook& hook) {
  const std::string printable = report::platform::printable(path);
  report::platform::Opened opened =
      report::platform::open_for_reading(path, report::platform::PipeWait::never);
  if (!opened.file.is_open()) {
    // Gone since the folder was listed (a caller who logged off): as if it
    // had not been there.
    if (!report::platform::gone_from(path, opened.error)) {
      take.said.push_back(left_out(message::cannot_open(printable, opened.error), take.task));
    }
    return nullptr;
  }
  auto taken = std::make_unique<TakenFile>();
  taken->path = path;
  taken->file = std::move(opened.file);
  taken->before = report::platform::state_of(taken->file);
  if (!taken->before.known || !taken->before.regular) {
    take.said.push_back(left_out(message::not_a_regular_file(printable), take.task));
    return nullptr;
  }
  if (hook) hook(ReadingStep::after_first_look, path);
  take.files.push_back(std::move(taken));
  return take.files.back().get();
}

// The user of a node with a caller on line, from its user record: nothing
// when it cannot be read (the caller is then shown as "a caller").
void take_caller(NodeTake& take, const NodeNames& names, const Path& folder,
                 const ReadingHook& hook) {
  TakenFile* active =
      open_node_file(take, path_in(folder, names.on_line), message::node_left_out, hook);
  if (active == nullptr) return;
  NodeCaller& caller = take.caller.emplace();
  caller.task = take.task;
  caller.since = report::platform::seconds_since_1970(active->before.modified);
  if (names.last_user.empty()) return;
  TakenFile* user =
      open_node_file(take, path_in(folder, names.last_user), message::node_caller_unnamed, hook);
  if (user == nullptr) return;
  const std::string printable = report::platform::printable(user->path);
  const unsigned long long size = user->before.size;
  const layout::Layout* records = size == layout::user::packed.record_size ? &layout::user::packed
                                  : size == layout::user::unix_port.record_size
                                      ? &layout::user::unix_port
                                      : nullptr;
  if (records == nullptr) {
    take.said.push_back(message::node_caller_unnamed(
        message::not_one_user_record(printable, size, layout::user::packed.record_size,
                                     layout::user::unix_port.record_size),
        take.task));
    return;
  }
  UserNameBytes& bytes = caller.user.emplace();
  switch (take_user_names(user->file, *records, bytes, user->trace)) {
    case Taken::whole:
      return;
    case Taken::cut:
      take.changed = true;
      break;
    case Taken::failed:
      take.said.push_back(message::node_caller_unnamed(
          message::cannot_read(printable, report::platform::last_error()), take.task));
      break;
  }
  caller.user.reset();
}

void take_node_statistics(NodeTake& take, const NodeNames& names, const Path& folder,
                          const ReadingHook& hook) {
  TakenFile* file =
      open_node_file(take, path_in(folder, names.statistics), message::statistics_left_out, hook);
  if (file == nullptr) return;
  const std::string printable = report::platform::printable(file->path);
  const unsigned long long size = file->before.size;
  if (size != node::WideTime::records.record_size &&
      size != node::NarrowTime::records.record_size) {
    take.said.push_back(message::statistics_left_out(
        message::not_node_statistics(printable, size, node::WideTime::records.record_size,
                                     node::NarrowTime::records.record_size),
        take.task));
    return;
  }
  const TakenStatistics taken = take_statistics(file->file, size, file->trace);
  switch (taken.taken) {
    case Taken::whole:
      break;
    case Taken::cut:
      take.changed = true;
      return;
    case Taken::failed:
      take.said.push_back(message::statistics_left_out(
          message::cannot_read(printable, report::platform::last_error()), take.task));
      return;
  }
  if (taken.version != node::statistics_version) {
    take.said.push_back(message::statistics_left_out(
        message::not_of_version(printable, taken.version, node::statistics_version), take.task));
    return;
  }
  take.statistics = taken.statistics;
}

// One reading of a node's files.
NodeTake take_node(unsigned task, const NodeNames& names, const Path& folder,
                   const ReadingHook& hook) {
  NodeTake take;
  take.task = task;
  // Not on line: whatever its user record says, it is of a caller gone.
  if (!names.on_line.empty()) take_caller(take, names, folder, hook);
  if (!names.statistics.empty()) take_node_statistics(take, names, folder, hook);
  return take;
}

// Whether every file of a node's reading holds the bytes it gave, with the
// state it had and at its path still.
bool read_the_same_again(const NodeTake& take, const ReadingHook& hook) {
  if (take.changed) return false;
  for (const auto& file : take.files) {
    const report::RetakenDigest again = report::retake(file->file, file->trace);
    if (hook) hook(ReadingStep::before_last_look, file->path);
    if (!again.digest || *again.digest != file->trace.digest()) return false;
    if (report::platform::state_of(file->file) != file->before) return false;
    if (!report::platform::same_file(report::platform::identity_at(file->path),
                                     file->file.identity())) {
      return false;
    }
  }
  return true;
}

std::vector<NodeTake> take_nodes(const FolderNames& names, std::span<const unsigned> tasks,
                                 const Path& folder, const ReadingHook& hook) {
  std::vector<NodeTake> takes;
  for (const unsigned task : tasks) {
    const NodeNames& node_names = names[task];
    if (node_names.on_line.empty() && node_names.statistics.empty()) continue;
    takes.push_back(take_node(task, node_names, folder, hook));
  }
  return takes;
}

std::vector<unsigned> every_task() {
  std::vector<unsigned> tasks(node::tasks);
  for (unsigned task = 0; task < node::tasks; ++task) tasks[task] = task;
  return tasks;
}

}  // namespace

struct NodeFilesReading {
  Path folder;
  std::optional<std::string> folder_problem;
  std::vector<NodeTake> takes;
  Clock::time_point ended;
};

void EndNodeFilesReading::operator()(NodeFilesReading* reading) const { delete reading; }

Taken take_user_names(const File& file, const layout::Layout& records, UserNameBytes& into,
                      report::ReadTrace& trace) {
  namespace field = layout::user;
  // The password and everything else of the record stay unread.
  for (const layout::Field* read : {&field::name, &field::alias}) {
    const std::size_t offset = records.offset_of(*read);
    const long long got =
        report::platform::read_at(file, into.data() + offset, read->width, offset);
    if (got < 0) return Taken::failed;
    if (static_cast<std::size_t>(got) != read->width) return Taken::cut;
    trace.add(offset, into.data() + offset, read->width);
  }
  return Taken::whole;
}

namespace {

template <class Statistics>
TakenStatistics take_statistics_of(const File& file, report::ReadTrace& trace) {
  constexpr const layout::Layout& records = Statistics::records;
  std::array<unsigned char, records.record_size> bytes{};
  const long long got = report::platform::read_at(file, bytes.data(), Statistics::bytes_read, 0);
  if (got < 0) return {Taken::failed, 0, {}};
  if (static_cast<std::size_t>(got) != Statistics::bytes_read) return {Taken::cut, 0, {}};
  trace.add(0, bytes.data(), Statistics::bytes_read);
  const std::span<const unsigned char, records.record_size> record(bytes);
  std::uint16_t calls_that_day = 0;
  std::uint16_t day = 0;
  layout::read_word<Statistics::calls_that_day, records>(record, calls_that_day);
  layout::read_word<Statistics::day, records>(record, day);
  return {Taken::whole, record[Statistics::version.offset],
          NodeStatistics{
              .calls = layout::read_dword<Statistics::calls, records>(record),
              .messages_written = layout::read_dword<Statistics::messages_written, records>(record),
              .downloaded_kilobytes = layout::read_dword<Statistics::downloaded, records>(record),
              .uploaded_kilobytes = layout::read_dword<Statistics::uploaded, records>(record),
              .calls_that_day = calls_that_day,
              .day = day,
              .began = layout::read_seconds<Statistics::began, records>(record),
          }};
}

}  // namespace

TakenStatistics take_statistics(const File& file, unsigned long long size,
                                report::ReadTrace& trace) {
  return size == node::NarrowTime::records.record_size
             ? take_statistics_of<node::NarrowTime>(file, trace)
             : take_statistics_of<node::WideTime>(file, trace);
}

StartedNodeFiles start_reading_node_files(const Path& system_folder, const ReadingHook& hook) {
  StartedNodeFiles started(new NodeFilesReading{system_folder, std::nullopt, {}, {}});
  report::platform::ErrorCode error = 0;
  const std::optional<FolderNames> names = node_files_in(system_folder, error);
  if (!names) {
    started->folder_problem =
        message::cannot_open_system_folder(report::platform::printable(system_folder), error);
  } else {
    started->takes = take_nodes(*names, every_task(), system_folder, hook);
  }
  started->ended = Clock::now();
  return started;
}

NodesRead finish_reading_node_files(StartedNodeFiles started, std::chrono::milliseconds settle_time,
                                    const ReadingHook& hook) {
  NodesRead read;
  if (started->folder_problem) {
    read.said.push_back(*started->folder_problem);
    return read;
  }
  read.folder_listed = true;
  const std::chrono::milliseconds bound = settle_time * settle_times_waited;
  const Clock::time_point start = Clock::now();
  std::vector<NodeTake> takes = std::move(started->takes);
  std::vector<NodeTake> settled;
  for (int round = 1; !takes.empty(); ++round) {
    if (hook) {
      for (const NodeTake& take : takes) {
        for (const auto& file : take.files) hook(ReadingStep::between_readings, file->path);
      }
    }
    // The settle time after the first reading ended: what the listings'
    // readings left of it.
    const auto waited = Clock::now() - started->ended;
    if (waited < settle_time) {
      report::platform::pause(static_cast<unsigned>(
          std::chrono::duration_cast<std::chrono::milliseconds>(settle_time - waited).count()));
    }
    std::vector<unsigned> again;
    for (NodeTake& take : takes) {
      if (read_the_same_again(take, hook)) {
        settled.push_back(std::move(take));
      } else {
        again.push_back(take.task);
      }
    }
    if (again.empty()) break;
    if (round >= fewest_rounds && Clock::now() - start + settle_time > bound) {
      for (const unsigned task : again) {
        read.said.push_back(message::node_kept_changing(task, settle_time, bound));
      }
      break;
    }
    report::platform::ErrorCode error = 0;
    const std::optional<FolderNames> names = node_files_in(started->folder, error);
    if (!names) {
      read.said.push_back(
          message::cannot_open_system_folder(report::platform::printable(started->folder), error));
      break;
    }
    takes = take_nodes(*names, again, started->folder, hook);
    started->ended = Clock::now();
  }
  std::sort(settled.begin(), settled.end(),
            [](const NodeTake& a, const NodeTake& b) { return a.task < b.task; });
  for (NodeTake& take : settled) {
    if (take.caller) read.on_line.push_back(*take.caller);
    if (take.statistics) read.statistics.push_back(*take.statistics);
    for (std::string& said : take.said) read.said.push_back(std::move(said));
  }
  return read;
}

BoardNodes nodes_shown(const NodesRead& read, const UserNames* listed,
                       std::chrono::minutes unconfirmed_after) {
  BoardNodes nodes;
  nodes.unconfirmed_after = unconfirmed_after;
  nodes.statistics = read.statistics;
  for (const NodeCaller& caller : read.on_line) {
    NodeOnLine& shown = nodes.on_line.emplace_back();
    shown.task = caller.task;
    shown.since = caller.since;
    if (!caller.user) continue;
    const UserNameBytes& user = *caller.user;
    // The names rule: only a user the User Listing shows, under names no
    // left-out user has, is named.
    shown.named = listed == nullptr || holds_names_of_listed_user(listed->listed, user);
    if (!shown.named) continue;
    namespace field = layout::user;
    std::memcpy(shown.name.stored().data(), user.data() + field::name.offset, field::name.width);
    std::memcpy(shown.alias.stored().data(), user.data() + field::alias.offset, field::alias.width);
  }
  return nodes;
}

}  // namespace publish
