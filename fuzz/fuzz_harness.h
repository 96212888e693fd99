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

#include "report_support.h"

namespace fuzzing {

using ListingWriter = void (*)(report::DataFile& data_file, report::PageWriter& page);

// The data file is read, and the page written, in pieces this small, so that
// every input crosses many buffer boundaries and larger ones cross a read
// block. Neither size divides a record.
inline constexpr std::size_t read_block_size = 1000;
inline constexpr std::size_t page_buffer_size = 7;

// Stores `input` as a data file, runs `write_page` on it as the program does,
// and returns the page as stored in the file.
std::string make_page(std::span<const unsigned char> input, ListingWriter write_page);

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
