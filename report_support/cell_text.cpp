// Text inside table cells: record text, and the header labels.
#include "report_support.h"

namespace report {
namespace {

constexpr std::size_t longest_reference = 5;  // "&amp;"

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Whether any byte needs more than a copy. Written without early exits so
// the compiler can test many bytes at once.
bool needs_care(std::string_view value) {
  bool found = false;
  for (const char byte : value) {
    found |= (byte == '&') | (byte == '<') | (byte == '>') | (byte == '\n');
  }
  return found;
}

}  // namespace

void write_text_cell_value(ReportStream& stream, std::span<const unsigned char> field) {
  std::string_view value(reinterpret_cast<const char*>(field.data()), field.size());
  if (const void* nul = std::memchr(value.data(), '\0', value.size())) {
    value = value.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - value.data()));
  }
  char* out = reserve_output(stream, longest_reference * value.size());
  if (!needs_care(value)) {
    commit_output(stream, put(out, value));
    return;
  }
  for (const char byte : value) {
    switch (byte) {
      case '&':
        out = put(out, "&amp;");
        break;
      case '<':
        out = put(out, "&lt;");
        break;
      case '>':
        out = put(out, "&gt;");
        break;
      case '\n':
        out = store_text("\n", out);
        break;
      default:
        *out++ = byte;
    }
  }
  commit_output(stream, out);
}

void write_header_cells(ReportStream& stream, std::span<const std::string_view> labels,
                        std::string_view before, std::string_view after) {
  for (const std::string_view label : labels) {
    write_text(stream, before);
    write_text(stream, label);
    write_text(stream, after);
  }
}

}  // namespace report
