#include "code_pages/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

using publish::CodePage;
using publish::find_code_page;
using publish::known_code_pages;

// glibc's own conversion of one byte, in a fresh state; "refused: ..." when
// iconv(3) will not convert it.
std::string glibc_utf8(iconv_t converter, unsigned char byte) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::array<char, 1> in{static_cast<char>(byte)};
  std::array<char, 16> out{};
  char* in_next = in.data();
  char* out_next = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  if (iconv(converter, &in_next, &in_left, &out_next, &out_left) == static_cast<std::size_t>(-1) ||
      iconv(converter, nullptr, nullptr, &out_next, &out_left) == static_cast<std::size_t>(-1)) {
    return "refused: errno " + std::to_string(errno);
  }
  return {out.data(), out_next};
}

TEST(CodePage, EveryByteConvertsAsGlibcIconvConvertsIt) {
  ASSERT_FALSE(known_code_pages().empty());
  for (const CodePage& page : known_code_pages()) {
    SCOPED_TRACE(page.name);
    const iconv_t opened = iconv_open("UTF-8", std::string(page.name).c_str());
    ASSERT_NE(reinterpret_cast<std::intptr_t>(opened), -1) << "glibc has no " << page.name;
    const std::unique_ptr<void, int (*)(iconv_t)> converter(opened, iconv_close);
    for (unsigned byte = 0; byte < 256; ++byte) {
      const publish::Utf8Char& ours = page.to_utf8[byte];
      ASSERT_GE(ours.size, 1);
      ASSERT_LE(ours.size, 3);
      EXPECT_EQ(std::string(ours.bytes, ours.size),
                glibc_utf8(converter.get(), static_cast<unsigned char>(byte)))
          << "byte 0x" << std::hex << std::uppercase << byte;
    }
  }
}

// Two pages of one number would leave the second one out of reach.
TEST(CodePage, EachNameFindsItsOwnPage) {
  for (const CodePage& page : known_code_pages()) {
    EXPECT_EQ(find_code_page(page.name), &page) << page.name;
  }
}

TEST(CodePage, FindsAPageByAnyUsualSpelling) {
  struct Case {
    std::string_view name;
    std::string_view found;  // empty: no page
  };
  const Case cases[] = {
      {"CP437", "CP437"},
      {"cp437", "CP437"},
      {"Cp437", "CP437"},
      {"437", "CP437"},
      {"IBM437", "CP437"},
      {"ibm850", "CP850"},
      {"IbM852", "CP852"},
      {"866", "CP866"},
      {"cp1125", "CP1125"},
      // Not DOS pages, not pages at all, or pages iconv leaves partly unmapped.
      {"CP999", ""},
      {"", ""},
      {"UTF-8", ""},
      {"CP1252", ""},
      {"ISO-8859-1", ""},
      {"CP857", ""},
      {"CP", ""},
      {"IBM", ""},
      {"CP43", ""},
      {"CP4370", ""},
      {"CP0437", ""},
      {"CP 437", ""},
      {" CP437", ""},
      {"CP437 ", ""},
      {"IBM-437", ""},
      {"CPIBM437", ""},
      {"IBMCP437", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CodePage* page = find_code_page(c.name);
    if (c.found.empty()) {
      EXPECT_EQ(page, nullptr);
    } else {
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->name, c.found);
    }
  }
}

}  // namespace
