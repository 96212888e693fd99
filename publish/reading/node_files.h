// File: reading/node_files.h
//
// The files the BBS keeps for its nodes in its system folder
// (record_layouts/node_layout.h), read settled as the listings' data files
// are: two readings the settle time apart, through the same open file, take
// the same bytes (by their digests), each file keeping its size, its times
// and its place at its path. Of a node's caller's user record only the name
// and the alias are read; of its statistics all but the last caller's name.
// The first reading comes before the listings', so that their wait serves
// both; the names are looked up once the User Listing taught them.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "node_layout.h"
#include "platform.h"
#include "privacy/left_out_users.h"
#include "read_trace.h"
#include "reading/reading_hook.h"
#include "record_layout.h"
#include "site/board_nodes.h"
#include "user_layout.h"

namespace publish {

// The name and the alias of a user record, each where it lies in the record
// (in either layout); the bytes between them are never read, and stay 0.
using UserNameBytes =
    std::array<unsigned char, layout::user::alias.offset + layout::user::alias.width>;
static_assert(layout::user::name.offset == layout::user::name.unix_offset &&
              layout::user::alias.offset == layout::user::alias.unix_offset);

// A node's caller, as its files said.
struct NodeCaller {
  unsigned task = 0;
  long long since = 0;                // its ACTIVExx.BBS's time, seconds since 1970 (UTC)
  std::optional<UserNameBytes> user;  // nothing when its user record could not be read
};

// What the node files came to, once each node's were read settled.
struct NodesRead {
  bool folder_listed = false;       // false: the folder could not be opened; no nodes known
  std::vector<NodeCaller> on_line;  // by task
  std::vector<NodeStatistics> statistics;
  std::vector<std::string> said;  // a line for each node file left out, and why
};

// What one reading of a node file came to.
enum class Taken { whole, cut, failed };

// Reads the name and the alias of the user record in `file`, laid out as
// `records`, into `into`, noting each byte read in `trace`; nothing else
// of the record is read.
Taken take_user_names(const report::platform::File& file, const layout::Layout& records,
                      UserNameBytes& into, report::ReadTrace& trace);

// A node's statistics as one reading took them.
struct TakenStatistics {
  Taken taken = Taken::failed;
  unsigned version = 0;
  NodeStatistics statistics;
};

// Reads the statistics in `file`, of the layout its size `size` tells (71
// or 67 bytes), all but the last caller's name, noting each byte read in
// `trace`.
TakenStatistics take_statistics(const report::platform::File& file, unsigned long long size,
                                report::ReadTrace& trace);

// The node files' first reading, until it is finished.
struct NodeFilesReading;
struct EndNodeFilesReading {
  void operator()(NodeFilesReading* reading) const;
};
using StartedNodeFiles = std::unique_ptr<NodeFilesReading, EndNodeFilesReading>;

// Lists `system_folder` (names in any case) and reads every node's files a
// first time.
StartedNodeFiles start_reading_node_files(const report::platform::Path& system_folder,
                                          const ReadingHook& hook = {});

// Reads them again at least `settle_time` after the first reading ended,
// and a node whose files changed meanwhile again, within the listings'
// bound: a node that never read the same twice is left out, and said.
NodesRead finish_reading_node_files(StartedNodeFiles started, std::chrono::milliseconds settle_time,
                                    const ReadingHook& hook = {});

// What the front page shows of them: each caller on line by name when the
// User Listing shows the user under names no left-out user has (`listed`;
// null: every user shown, as with --all-users), else as "a caller".
BoardNodes nodes_shown(const NodesRead& read, const UserNames* listed,
                       std::chrono::minutes unconfirmed_after);

}  // namespace publish
