// Record text inside a table cell.
#include "report_support.h"

namespace report {
namespace {

std::string_view character_reference(char byte) {
  switch (byte) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    default:
      return "&gt;";
  }
}

}  // namespace

void write_text_cell_value(ReportStream& stream, std::span<const unsigned char> field) {
  std::string_view value(reinterpret_cast<const char*>(field.data()), field.size());
  value = value.substr(0, value.find('\0'));
  for (;;) {
    const std::size_t markup = value.find_first_of("&<>");
    write_text(stream, value.substr(0, markup));
    if (markup == std::string_view::npos) return;
    write_text(stream, character_reference(value[markup]));
    value.remove_prefix(markup + 1);
  }
}

}  // namespace report
