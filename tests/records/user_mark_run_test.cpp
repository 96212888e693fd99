// A user file whose head was lost, told by a run of three length marks of one
// layout in consecutive records: found wherever it starts, however the file
// is handed over, and never in a callers log, whoever wrote it.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data_file_kind.h"
#include "record_builder.h"
#include "test_support.h"

namespace {

using layout::user::packed;
using layout::user::unix_port;
using testing_support::read_file;
using testing_support::SeededNumbers;
constexpr std::size_t call_size = layout::caller::record_size;

std::span<const unsigned char> bytes_of(const std::string& file) {
  return {reinterpret_cast<const unsigned char*>(file.data()), file.size()};
}

// The head rule: the first head_looked_at bytes.
layout::MarkRun run_in_head(const std::string& file) {
  return layout::user_marks_run_in(
      bytes_of(file).first(std::min(file.size(), layout::head_looked_at)));
}

// The tracker fed call by call from call `first_call` on, as a page reads
// them; a trailing part-call is no call.
layout::MarkRun run_call_by_call(const std::string& file, std::size_t first_call = 0) {
  layout::UserMarkTracker tracker;
  for (std::size_t at = first_call * call_size; at + call_size <= file.size(); at += call_size) {
    tracker.see_call(bytes_of(file).subspan(at).first<call_size>(), at);
  }
  return tracker.run();
}

// The tracker fed pieces of `piece` bytes, the last one shorter.
layout::MarkRun run_in_pieces(const std::string& file, std::size_t piece) {
  layout::UserMarkTracker tracker;
  for (std::size_t at = 0; at < file.size(); at += piece) {
    tracker.see(bytes_of(file).subspan(at, std::min(piece, file.size() - at)), at);
  }
  return tracker.run();
}

std::size_t mark_place(const layout::Layout& records, std::size_t record) {
  return record * records.record_size + records.offset_of(layout::user::length_mark);
}

// The first place of a mark of `records` at or past byte `from`.
std::size_t first_place_from(const layout::Layout& records, std::size_t from) {
  std::size_t record = 0;
  while (mark_place(records, record) < from) ++record;
  return mark_place(records, record);
}

std::string users_of(const layout::Layout& records, int count) {
  std::string file;
  for (int user = 0; user < count; ++user) {
    sample::append_user(file, records, {"User " + std::to_string(user), "Place", "", "secret"});
  }
  return file;
}

void expect_run(const layout::MarkRun& run, const layout::Layout* records, std::size_t at,
                const char* how) {
  EXPECT_EQ(run.records, records) << how;
  if (records != nullptr) {
    EXPECT_EQ(run.first_mark_at, at) << how;
  }
}

// A user file with its first blocks zeroed: the run starts at the first mark
// left, which the head shows unless the whole head was lost; the calls read
// one by one show it always, wherever their reading starts.
TEST(UserMarkRun, AUserFileIsToldHoweverMuchOfItsHeadWasLost) {
  for (const layout::Layout* records : layout::user::layouts) {
    for (const std::size_t lost : {std::size_t{0}, std::size_t{4096}, layout::head_looked_at}) {
      SCOPED_TRACE(testing::Message()
                   << records->record_size << "-byte users, the first " << lost << " bytes zeroed");
      std::string file = users_of(*records, 200);
      file.replace(0, lost, lost, '\0');
      const std::size_t at = first_place_from(*records, lost);
      const bool in_head = lost < layout::head_looked_at;
      expect_run(run_in_head(file), in_head ? records : nullptr, at, "the head");
      EXPECT_EQ(layout::user_file_by_head(
                    bytes_of(file).first(std::min(file.size(), layout::head_looked_at))),
                in_head);
      expect_run(run_call_by_call(file), records, at, "call by call");
      for (const std::size_t piece : {1U, 7U, 127U, 128U, 461U, 4096U, 65536U}) {
        expect_run(run_in_pieces(file, piece), records, at,
                   ("in pieces of " + std::to_string(piece)).c_str());
      }
      // Only the last calls read (--calls): a run among them still shows.
      const std::size_t calls = file.size() / call_size;
      expect_run(run_call_by_call(file, calls - 12), records,
                 first_place_from(*records, (calls - 12) * call_size), "the last 12 calls");
    }
  }
}

// Only the mark of one layout, at its place, in three consecutive records of
// that layout makes a run; three seen only across a piece never handed over
// do not.
TEST(UserMarkRun, OnlyMarksOfConsecutiveRecordsMakeARun) {
  struct Mark {
    const layout::Layout* records;
    std::size_t record;
    std::size_t off_its_place = 0;
  };
  struct Case {
    const char* what;
    std::vector<Mark> marks;
    const layout::Layout* expected;
    std::size_t first_record = 0;
  };
  const Case cases[] = {
      {"three in a row", {{&packed, 2}, {&packed, 3}, {&packed, 4}}, &packed, 2},
      {"three in a row, Unix port",
       {{&unix_port, 5}, {&unix_port, 6}, {&unix_port, 7}},
       &unix_port,
       5},
      {"four, from the first record",
       {{&packed, 0}, {&packed, 1}, {&packed, 2}, {&packed, 3}},
       &packed,
       0},
      {"two in a row", {{&packed, 2}, {&packed, 3}}, nullptr},
      {"two, a gap, two", {{&packed, 2}, {&packed, 3}, {&packed, 5}, {&packed, 6}}, nullptr},
      {"every other record", {{&packed, 2}, {&packed, 4}, {&packed, 6}}, nullptr},
      {"two of one layout, then the other's",
       {{&packed, 2}, {&packed, 3}, {&unix_port, 4}},
       nullptr},
      {"the third a byte off its place", {{&packed, 2}, {&packed, 3}, {&packed, 4, 1}}, nullptr},
      {"the third a byte before its place",
       {{&unix_port, 2}, {&unix_port, 3}, {&unix_port, 4, std::size_t(-1)}},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file(10 * unix_port.record_size, '\0');
    for (const Mark& mark : c.marks) {
      file[mark_place(*mark.records, mark.record) + mark.off_its_place] =
          static_cast<char>(layout::user::length_mark_value);
    }
    const std::size_t at = c.expected != nullptr ? mark_place(*c.expected, c.first_record) : 0;
    expect_run(run_in_head(file), c.expected, at, "the head");
    expect_run(run_call_by_call(file), c.expected, at, "call by call");
    expect_run(run_in_pieces(file, 5), c.expected, at, "in pieces of 5");
  }
  // Marks in five records in a row, but the call holding the third never
  // handed over, as when a reading skips ahead: two, then two, no run.
  std::string file(10 * packed.record_size, '\0');
  for (std::size_t record = 2; record <= 6; ++record) {
    file[mark_place(packed, record)] = static_cast<char>(layout::user::length_mark_value);
  }
  const std::size_t skipped = mark_place(packed, 4) / call_size;
  layout::UserMarkTracker tracker;
  for (std::size_t call = 0; call < file.size() / call_size; ++call) {
    if (call == skipped) continue;
    tracker.see_call(bytes_of(file).subspan(call * call_size).first<call_size>(), call * call_size);
  }
  EXPECT_EQ(tracker.run().records, nullptr);
}

// Calls from a seeded table: names and locations of text (any byte from
// space up but DEL, of every length, then NULs), every other byte drawn,
// often the mark's 23 itself; or, in `all_marks`, every other byte 23.
std::string random_calls(unsigned seed, std::size_t count, bool all_marks) {
  SeededNumbers numbers(seed);
  const auto next = [&numbers] { return numbers.next(); };
  const auto text = [&next](std::size_t width) {
    std::string value(next() % (width + 1), '\0');
    for (char& c : value) {
      do c = static_cast<char>(' ' + next() % (256 - ' '));
      while (c == 0x7F);
    }
    return value;
  };
  std::string log;
  for (std::size_t call = 0; call < count; ++call) {
    auto record = sample::encode_call(
        {text(layout::caller::name.width), text(layout::caller::location.width)});
    for (std::size_t at = layout::caller::location.offset + layout::caller::location.width;
         at < call_size; ++at) {
      record[at] = all_marks || next() % 2 == 0 ? layout::user::length_mark_value
                                                : static_cast<unsigned char>(next());
    }
    sample::append_record(log, record);
  }
  return log;
}

// Every log the sample generator writes, run as the benchmark runs it.
std::string generated(const std::vector<std::string>& arguments) {
  const testing_support::ScratchFolder folder;
  std::vector<std::string> command = {arguments[0], folder / "log.bbs"};
  command.insert(command.end(), arguments.begin() + 1, arguments.end());
  const auto run = testing_support::run_program(
      testing_support::program_path("SAMPLE_GENERATOR", make_sample_data_BUILT), command);
  EXPECT_EQ(run.exit_status, 0);
  return read_file(folder / "log.bbs");
}

// The BBS's own calls, one after another until they reach past the head and
// a call meets the places of both layouts at every byte a call has.
std::string bbs_calls_repeated() {
  std::string calls;
  for (const char* file : {"online-1", "after-logoff", "online-hidden", "alias-system",
                           "task0-online", "crash-killed"}) {
    calls += read_file(BBS_WRITTEN "/callers-" + std::string(file) + ".bbs");
  }
  std::string log;
  while (log.size() < layout::head_looked_at + 2 * call_size * unix_port.record_size) log += calls;
  return log;
}

TEST(UserMarkRun, NoCallersLogHoldsOne) {
  struct Log {
    std::string what;
    std::string bytes;
  };
  std::vector<Log> logs;
  for (const char* file : {"online-1", "after-logoff", "online-hidden", "alias-system",
                           "task0-online", "crash-killed"}) {
    logs.push_back({std::string("the BBS's ") + file,
                    read_file(BBS_WRITTEN "/callers-" + std::string(file) + ".bbs")});
  }
  logs.push_back({"the BBS's calls repeated", bbs_calls_repeated()});
  logs.push_back({"the bundled sample", read_file(SAMPLE_DATA "/callers.bbs")});
  logs.push_back({"generated, bundled calls", generated({"callers"})});
  logs.push_back({"generated, 20000 calls", generated({"callers", "20000"})});
  logs.push_back({"generated, 20000 listed users' calls of 300",
                  generated({"listed-callers", "20000", "300"})});
  for (unsigned seed = 1; seed <= 4; ++seed) {
    logs.push_back({"random calls, seed " + std::to_string(seed), random_calls(seed, 3000, false)});
    logs.push_back({"random calls, every other byte 23, seed " + std::to_string(seed),
                    random_calls(seed, 3000, true)});
  }
  for (const Log& log : logs) {
    SCOPED_TRACE(log.what);
    ASSERT_FALSE(log.bytes.empty());
    EXPECT_FALSE(layout::user_file_by_head(
        bytes_of(log.bytes).first(std::min(log.bytes.size(), layout::head_looked_at))));
    EXPECT_EQ(run_call_by_call(log.bytes).records, nullptr);
    EXPECT_EQ(run_in_pieces(log.bytes, 4096).records, nullptr);
    // Cut part way through a call, as the BBS appends one.
    const std::string cut = log.bytes.substr(0, log.bytes.size() - call_size / 2);
    EXPECT_EQ(run_in_pieces(cut, 1000).records, nullptr);
  }
}

}  // namespace
