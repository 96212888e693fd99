// File: code_page.cpp
//
// Finding a code page by name; the tables are generated, in
// tables/code_page_tables.cpp.
#include "code_pages/code_page.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "ascii.h"

namespace publish {
namespace {

bool same_letters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, report::ascii_lower<char>, report::ascii_lower<char>);
}

bool starts_with_letters(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && same_letters(text.substr(0, prefix.size()), prefix);
}

// "CP437", "IBM437" and "437" all come down to "437". The name is not
// checked to be a number: it is only ever compared with known ones.
std::string_view number_of(std::string_view name) {
  for (const std::string_view prefix : {"cp", "ibm"}) {
    if (starts_with_letters(name, prefix)) {
      return name.substr(prefix.size());
    }
  }
  return name;
}

}  // namespace

const CodePage* find_code_page(std::string_view name) {
  const std::string_view number = number_of(name);
  if (number.empty()) {
    return nullptr;
  }
  for (const CodePage& page : known_code_pages()) {
    if (number_of(page.name) == number) {
      return &page;
    }
  }
  return nullptr;
}

const CodePage& default_code_page() {
  static const CodePage* const page = find_code_page(default_code_page_name);
  return *page;
}

}  // namespace publish
