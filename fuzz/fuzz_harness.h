// File: fuzz_harness.h
//
// Shared by the fuzz targets: turning arbitrary bytes into a page through the
// programs' own reading and writing code, and checking that page: the frame
// is whole, there is exactly one row per whole record, every row has the
// program's cells, and record text never adds markup of its own.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "listing_page.h"
#include "report_support.h"

namespace fuzzing {

using report::ListingWriter;

// An in-memory file, reached by path like any file on disk, kept for the
// whole run and used afresh by each input. Aborts when a call on it fails.
class MemoryFile {
 public:
  explicit MemoryFile(const char* name);
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  MemoryFile(MemoryFile&&) = delete;
  MemoryFile& operator=(MemoryFile&&) = delete;
  ~MemoryFile();

  const std::string& path() const { return path_; }
  // Makes `bytes` all that the file holds.
  void hold(std::span<const unsigned char> bytes) const;
  // All that the file holds.
  std::string contents() const;

 private:
  int fd_;
  std::string path_;
};

// Whether `text` is what the page writer makes of record text: any byte but
// '<' and '>', and '&' only as one of the three references.
bool is_plain_text(std::string_view text);

// Says why a page is unsound on standard error, and aborts.
[[noreturn]] void fail(const std::string& why);

// The data file is read, and the page written, in pieces this small, so that
// every input crosses many buffer boundaries and larger ones cross a read
// block. Neither size divides a record.
inline constexpr std::size_t read_block_size = 1000;
inline constexpr std::size_t page_buffer_size = 7;

// Stores `input` as a data file, runs `write_page` on it as the program does,
// and returns the page as stored in the file.
std::string make_page(std::span<const unsigned char> input, std::size_t record_size,
                      ListingWriter write_page);

// The two tags that open one cell of a row, as the program writes them.
struct CellShape {
  std::string_view cell_open;
  std::string_view font_open;
};

// An empty string when `page` is sound, or else what is wrong with it.
// `empty_page` is the page made from an empty data file: every page starts
// with its frame and header row, and ends with its closing.
std::string check_page(std::string_view page, std::string_view empty_page, std::size_t records,
                       std::span<const CellShape> row);

// Makes the page for `input`, checks it, and aborts with the reason when it
// is not sound.
void fuzz_one_input(std::span<const unsigned char> input, std::size_t record_size,
                    ListingWriter write_page, std::span<const CellShape> row);

}  // namespace fuzzing
