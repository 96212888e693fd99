// File: code_page.h
//
// The DOS code pages a BBS's files may be written in, each byte with the
// UTF-8 that glibc's iconv gives for it, so a page converted here matches
// `iconv -f <page> -t UTF-8` byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "utf8_char.h"

namespace publish {

using report::Utf8Char;

struct CodePage {
  std::string_view name;         // as an operator writes it: "CP437"
  std::string_view description;  // for --help: "DOS Latin US (the IBM PC's own)"
  report::Utf8Table to_utf8;     // every byte 0x00..0xFF
};

// The code page called `name`, or nullptr. Case does not matter, and the
// number may stand alone or follow "CP" or "IBM": "CP437", "cp437", "437" and
// "IBM437" all name the same page.
const CodePage* find_code_page(std::string_view name);

// The code page of a board that names none: the IBM PC's own, which the
// BBS's DOS builds write.
inline constexpr std::string_view default_code_page_name = "CP437";
const CodePage& default_code_page();

// Every code page known, for --help.
std::span<const CodePage> known_code_pages();

}  // namespace publish
