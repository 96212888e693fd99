// Arbitrary record text through the page writer's conversion to UTF-8, with
// every code page of quorix-publish.
//
// The first byte picks the code page (modulo their number), the second the
// width of the text fields (the programs' own, and widths about the page
// writer's sixteen-byte scan); the rest is cut into fields of that width,
// each written as a row of one cell. The page is made through a 7-byte buffer
// and through the programs' own, which must give the same bytes, and every
// byte of it must be accounted for: the cells' markup, and in each cell the
// field's text up to its first NUL, "&amp;", "&lt;", "&gt;" and CR LF
// standing for '&', '<', '>' and LF, every other ASCII byte as itself, and
// each other character valid UTF-8 that the code page's table gives for
// exactly one high-bit byte, the field's own.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code_pages/code_page.h"
#include "fuzz_harness.h"

namespace {

constexpr std::string_view cell_open = "<td>";
constexpr auto cell_start = report::fixed_text("<td>");
constexpr auto cell_end = report::fixed_text("</td>\n");
constexpr std::string_view stored_cell_close = "</td>\r\n";

// Writes `text` cut into fields of Width bytes (the last one NUL-padded),
// each as a record's text field in a cell of its own.
template <std::size_t Width>
void write_fields(report::PageWriter& page, std::span<const unsigned char> text) {
  for (std::size_t at = 0; at < text.size(); at += Width) {
    report::RecordText<Width> field;
    const auto bytes = text.subspan(at, std::min(Width, text.size() - at));
    std::copy(bytes.begin(), bytes.end(), field.stored().begin());
    report::write_row(page, report::row::Fixed<cell_start>{}, report::row::Text{field},
                      report::row::Fixed<cell_end>{});
  }
}

struct FieldWidth {
  std::size_t bytes;
  void (*write)(report::PageWriter& page, std::span<const unsigned char> text);
};
template <std::size_t Width>
constexpr FieldWidth field_width() {
  return {Width, write_fields<Width>};
}
// One byte; a byte short of the scan's block, the block, a byte over; the
// widths of an alias and of a name.
constexpr FieldWidth field_widths[] = {field_width<1>(),  field_width<15>(), field_width<16>(),
                                       field_width<17>(), field_width<21>(), field_width<36>()};

std::string write_cells(const publish::CodePage& code_page, std::span<const unsigned char> text,
                        const FieldWidth& width, std::size_t buffer_size) {
  static const fuzzing::MemoryFile file("page");
  file.hold({});
  report::platform::Opened opened = report::platform::open_for_writing(file.path());
  if (!opened.file.is_open()) fuzzing::fail("cannot open the in-memory page");
  report::PageWriter page(std::move(opened.file), buffer_size);
  page.convert_record_text(code_page.to_utf8);
  width.write(page, text);
  if (!page.close()) fuzzing::fail("page not written whole");
  return file.contents();
}

// The length of the valid UTF-8 character at the start of `text`: 0 when
// there is none (a stray continuation byte, an overlong form, a surrogate,
// a character cut short).
std::size_t utf8_length(std::string_view text) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < second_low || byte(1) > second_high) return 0;
  for (std::size_t at = 2; at < length; ++at) {
    if ((byte(at) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// For each code page, the high-bit byte each of its UTF-8 forms stands for.
// A form given for two bytes keeps the first: the other never reads back.
using ReverseTable = std::map<std::string, unsigned char, std::less<>>;
const std::vector<ReverseTable>& reverse_tables() {
  static const std::vector<ReverseTable> tables = [] {
    std::vector<ReverseTable> made;
    for (const publish::CodePage& code_page : publish::known_code_pages()) {
      ReverseTable table;
      for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        const report::Utf8Char& form = code_page.to_utf8[byte];
        table.emplace(std::string(form.bytes, form.size), static_cast<unsigned char>(byte));
      }
      made.push_back(std::move(table));
    }
    return made;
  }();
  return tables;
}

bool take(std::string_view& rest, std::string_view token) {
  if (!rest.starts_with(token)) return false;
  rest.remove_prefix(token.size());
  return true;
}

// The record text `cell` was written from, read back through `reverse`;
// nothing when it holds anything the page writer does not make of text.
std::optional<std::string> read_back(std::string_view cell, const ReverseTable& reverse) {
  std::string text;
  while (!cell.empty()) {
    if (take(cell, "&amp;")) {
      text += '&';
    } else if (take(cell, "&lt;")) {
      text += '<';
    } else if (take(cell, "&gt;")) {
      text += '>';
    } else if (take(cell, "\r\n")) {
      text += '\n';
    } else if (static_cast<unsigned char>(cell[0]) < 0x80) {
      // These never stand for themselves, nor does NUL, which ends the text.
      const char c = cell[0];
      if (c == '&' || c == '<' || c == '>' || c == '\n' || c == '\0') return std::nullopt;
      text += c;
      cell.remove_prefix(1);
    } else {
      const std::size_t length = utf8_length(cell);
      if (length == 0) return std::nullopt;
      const auto found = reverse.find(cell.substr(0, length));
      if (found == reverse.end()) return std::nullopt;
      text += static_cast<char>(found->second);
      cell.remove_prefix(length);
    }
  }
  return text;
}

void check_page(std::string_view page, std::span<const unsigned char> text, std::size_t width,
                const ReverseTable& reverse) {
  for (std::size_t at = 0; at < text.size(); at += width) {
    const std::string where = "the cell of the field at byte " + std::to_string(at);
    const auto field = text.subspan(at, std::min(width, text.size() - at));
    if (!take(page, cell_open)) fuzzing::fail(where + ": no cell opening");
    const std::size_t end = page.find(stored_cell_close);
    if (end == std::string_view::npos) fuzzing::fail(where + ": no cell end");
    const std::optional<std::string> read = read_back(page.substr(0, end), reverse);
    if (!read) fuzzing::fail(where + ": bytes no text of this code page makes");
    const auto nul = std::find(field.begin(), field.end(), 0);
    if (*read != std::string(field.begin(), nul)) fuzzing::fail(where + ": reads back otherwise");
    page.remove_prefix(end + stored_cell_close.size());
  }
  if (!page.empty()) fuzzing::fail("more than the cells");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto pages = publish::known_code_pages();
  const std::size_t chosen = data[0] % pages.size();
  const FieldWidth& width = field_widths[data[1] % std::size(field_widths)];
  const std::span<const unsigned char> text(data + 2, size - 2);

  const std::string page = write_cells(pages[chosen], text, width, fuzzing::page_buffer_size);
  if (write_cells(pages[chosen], text, width, report::PageWriter::default_buffer_size) != page) {
    fuzzing::fail("another page through another buffer");
  }
  check_page(page, text, width.bytes, reverse_tables()[chosen]);
  return 0;
}
