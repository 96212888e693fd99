#include "fuzz_harness.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace fuzzing {
namespace {

std::string_view after_stamp(std::string_view page) {
  constexpr std::string_view lead = "Status Report - ";
  const std::size_t at = page.find(lead);
  return at == std::string_view::npos ? std::string_view()
                                      : page.substr(at + lead.size() + report::clock_stamp_size);
}

bool take(std::string_view& rest, std::string_view token) {
  if (rest.substr(0, token.size()) != token) return false;
  rest.remove_prefix(token.size());
  return true;
}

}  // namespace

bool is_plain_text(std::string_view text) {
  if (text.find_first_of("<>") != std::string_view::npos) return false;
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    const std::string_view reference = text.substr(at);
    if (!reference.starts_with("&amp;") && !reference.starts_with("&lt;") &&
        !reference.starts_with("&gt;")) {
      return false;
    }
  }
  return true;
}

MemoryFile::MemoryFile(const char* name) : fd_(::memfd_create(name, 0)) {
  if (fd_ < 0) std::abort();
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() { (void)::close(fd_); }

void MemoryFile::hold(std::span<const unsigned char> bytes) const {
  if (::ftruncate(fd_, 0) != 0 ||
      ::pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
}

std::string MemoryFile::contents() const {
  const off_t size = ::lseek(fd_, 0, SEEK_END);
  if (size < 0) std::abort();
  std::string stored(static_cast<std::size_t>(size), '\0');
  if (::pread(fd_, stored.data(), stored.size(), 0) != static_cast<ssize_t>(stored.size())) {
    std::abort();
  }
  return stored;
}

void fail(const std::string& why) {
  (void)std::fprintf(stderr, "unsound page: %s\n", why.c_str());
  std::abort();
}

std::string make_page(std::span<const unsigned char> input, std::size_t record_size,
                      ListingWriter write_page) {
  static const MemoryFile data("data");
  static const MemoryFile page_file("page");
  data.hold(input);
  auto data_file =
      report::DataFile::open(data.path(), report::platform::PipeWait::for_writer, read_block_size)
          .file;
  if (!data_file) fail("cannot open the in-memory data file");
  auto page =
      report::create_page_file(page_file.path(), data_file->identity(), page_buffer_size).page;
  if (!page) fail("cannot open the in-memory page");
  write_page(*data_file, *page, record_size, nullptr);
  if (data_file->read_failed()) fail("data file not read whole");
  if (!page->close()) fail("page not written whole");
  return page_file.contents();
}

std::string check_page(std::string_view page, std::string_view empty_page, std::size_t records,
                       std::span<const CellShape> row) {
  // The frame and header: the empty page up to its table's end, stamp aside.
  const std::size_t header_end = empty_page.find("</table>");
  const std::size_t stamp_end = empty_page.size() - after_stamp(empty_page).size();
  const std::size_t stamp_start = stamp_end - report::clock_stamp_size;
  if (page.substr(0, stamp_start) != empty_page.substr(0, stamp_start)) return "page opening";
  std::string_view rest = after_stamp(page);
  if (!take(rest, empty_page.substr(stamp_end, header_end - stamp_end))) return "header row";
  const std::string_view closing = empty_page.substr(header_end);
  if (!rest.ends_with(closing)) return "page closing";
  rest.remove_suffix(closing.size());

  for (std::size_t record = 0; record < records; ++record) {
    if (!take(rest, "<tr>\r\n")) return "row " + std::to_string(record) + " start";
    for (const CellShape& cell : row) {
      if (!take(rest, cell.cell_open) || !take(rest, cell.font_open)) {
        return "cell opening in row " + std::to_string(record);
      }
      constexpr std::string_view cell_close = "</font></td>\r\n";
      const std::size_t text_end = rest.find(cell_close);
      if (text_end == std::string_view::npos) return "cell end in row " + std::to_string(record);
      if (!is_plain_text(rest.substr(0, text_end))) {
        return "markup in cell text in row " + std::to_string(record);
      }
      rest.remove_prefix(text_end + cell_close.size());
    }
    if (!take(rest, "</tr>\r\n")) return "row " + std::to_string(record) + " end";
  }
  return rest.empty() ? "" : "more rows than whole records";
}

void fuzz_one_input(std::span<const unsigned char> input, std::size_t record_size,
                    ListingWriter write_page, std::span<const CellShape> row) {
  static const std::string empty_page = make_page({}, record_size, write_page);
  const std::string why = check_page(make_page(input, record_size, write_page), empty_page,
                                     input.size() / record_size, row);
  if (!why.empty()) fail(why);
}

}  // namespace fuzzing
