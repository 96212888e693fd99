// file_writer: stands in for the BBS writing one of its data files while
// quorix-publish runs, for the tests of what a run publishes then.
//
//   file_writer MODE TARGET PIECE GAP_US BURST_MS SOURCE...
//
// MODE says how each SOURCE's bytes reach TARGET:
//   rewrite  over the file in place, from its start, its size unchanged (the
//            BBS saving its users)
//   copy     the file cut to nothing, then written from its start (cp of a
//            backup)
//   append   added at the file's end (the BBS logging calls)
// in pieces of PIECE bytes (0: each source in one write), with a pause of
// GAP_US microseconds after each piece (and after the cut). The sources are
// written in turn, round after round, until BURST_MS milliseconds have
// passed; the round under way is finished, so the file is left as the last
// source makes it. With BURST_MS below 0 the rounds go on until the writer is
// killed. Once the first piece is written, "started" and a line end go to
// standard output, so a test can start its run while the file is in flux.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::perror(("file_writer: " + what).c_str());
  std::exit(1);
}

std::string read_whole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(std::string("cannot read ") + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes all of `bytes`: at `offset`, or at the end when `offset` is below 0
// (the file is open for appending).
void write_piece(int fd, std::string_view bytes, long long offset) {
  while (!bytes.empty()) {
    const ssize_t wrote = offset < 0 ? ::write(fd, bytes.data(), bytes.size())
                                     : ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (wrote < 0) fail("write");
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    if (offset >= 0) offset += wrote;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 7) {
    (void)std::fputs(
        "usage: file_writer rewrite|copy|append TARGET PIECE GAP_US BURST_MS SOURCE...\n", stderr);
    return 2;
  }
  const std::string_view mode = argv[1];
  const bool appends = mode == "append";
  const bool cuts = mode == "copy";
  if (!appends && !cuts && mode != "rewrite") fail("unknown mode");
  const std::size_t piece_size = std::strtoull(argv[3], nullptr, 10);
  const std::chrono::microseconds gap(std::strtoll(argv[4], nullptr, 10));
  const long long burst_ms = std::strtoll(argv[5], nullptr, 10);
  std::vector<std::string> sources;
  for (int at = 6; at < argc; ++at) sources.push_back(read_whole(argv[at]));

  const int fd = ::open(argv[2], O_WRONLY | O_CLOEXEC | (appends ? O_APPEND : 0));
  if (fd < 0) fail(std::string("cannot open ") + argv[2]);
  bool announced = false;
  const auto piece_written = [&] {
    if (!announced) {
      (void)std::fputs("started\n", stdout);
      (void)std::fflush(stdout);
      announced = true;
    }
    if (gap.count() > 0) std::this_thread::sleep_for(gap);
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(burst_ms);
  do {
    for (const std::string& source : sources) {
      if (cuts) {
        if (::ftruncate(fd, 0) != 0) fail("ftruncate");
        piece_written();
      }
      const std::size_t piece = piece_size == 0 ? source.size() : piece_size;
      for (std::size_t at = 0; at < source.size(); at += piece) {
        write_piece(fd, std::string_view(source).substr(at, piece),
                    appends ? -1 : static_cast<long long>(at));
        piece_written();
      }
    }
  } while (burst_ms < 0 || std::chrono::steady_clock::now() < until);
  if (::close(fd) != 0) fail("close");
  return 0;
}
