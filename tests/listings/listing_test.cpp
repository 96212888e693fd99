// Both listings written through pages of every buffer size, as they are and
// converted to UTF-8: the bytes must not depend on where the buffer happens to
// fill, and no row, however long, may outgrow the room it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "callers_log.h"
#include "code_pages/code_page.h"
#include "listing_page.h"
#include "record_builder.h"
#include "test_support.h"
#include "user_listing.h"

namespace {

constexpr std::size_t user_size = layout::user::packed.record_size;
constexpr std::size_t call_size = layout::caller::records.record_size;

using testing_support::mask_stamp;
using testing_support::read_file;
using testing_support::render;
using testing_support::ScratchFolder;
using testing_support::write_file;

struct Listing {
  const char* name;
  report::ListingWriter write;
  std::size_t record_size;
  std::string (*data)();
  const char* code_page = nullptr;  // record text converted from it to UTF-8; none: as it is
};

void PrintTo(const Listing& listing, std::ostream* out) { *out << listing.name; }

std::string bundled_users() { return read_file(SAMPLE_DATA "/user.bbs"); }
std::string bundled_calls() { return read_file(SAMPLE_DATA "/callers.bbs"); }

// A page several default buffers long, whose every row holds markup.
template <const layout::Layout& records = layout::user::packed>
std::string many_users() {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) {
    sample::append_user(
        bytes, records,
        {std::string("N").append(std::to_string(i)), "Here & there", "<i>", "pw", 7, 1, 2, 3});
  }
  return bytes;
}
std::string many_calls() {
  std::string bytes;
  for (int i = 0; i < 4000; ++i) {
    sample::append_record(
        bytes, sample::encode_call({std::string("C").append(std::to_string(i)), "A\nB", 1, 2, 3}));
  }
  return bytes;
}

// A record as the bytes of a file.
template <std::size_t Size>
std::string file_of(const std::array<unsigned char, Size>& record) {
  std::string bytes;
  sample::append_record(bytes, record);
  return bytes;
}

// A record whose every text byte is `byte`, every count 65535 and every
// stamp a word of all ones.
template <const layout::Layout& records = layout::user::packed>
std::string user_filled_with(char byte) {
  const std::string text(64, byte);
  namespace field = layout::user;
  return file_of(sample::encode_user<records>(
      {text.substr(0, field::name.width), text.substr(0, field::location.width),
       text.substr(0, field::alias.width), "pw", 65535, 0xFFFF, 0xFFFF, 65535}));
}
std::string call_filled_with(char byte) {
  const std::string text(64, byte);
  return file_of(
      sample::encode_call({text.substr(0, layout::caller::name.width),
                           text.substr(0, layout::caller::location.width), 0xFFFF, 0xFFFF, 65535}));
}

// Rows at their greatest length: every text byte a '&' (five bytes in a
// cell). Between them, rows of the longest UTF-8 forms (three bytes for each
// byte from 0xB0 up in CP437), so that rows of every length meet every buffer
// boundary.
template <std::string (*filled_with)(char)>
std::string longest_rows() {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += filled_with('&') + filled_with('\xB1');
  return bytes;
}

class ListingPage : public testing::TestWithParam<Listing> {
 protected:
  // The page made from `data`, written through a buffer of `buffer_size`
  // bytes and read 1000 bytes at a time, with its clock stamp masked.
  std::string page_of(const std::string& data, std::size_t buffer_size) {
    write_file(folder / "data.bbs", data);
    auto data_file =
        report::DataFile::open(folder / "data.bbs", report::platform::PipeWait::for_writer, 1000)
            .file;
    if (!data_file) throw std::runtime_error("cannot open the data file");
    const char* code_page = GetParam().code_page;
    return mask_stamp(render(
        [&](report::PageWriter& page) {
          if (code_page != nullptr)
            page.convert_record_text(publish::find_code_page(code_page)->to_utf8);
          GetParam().write(*data_file, page, GetParam().record_size, nullptr);
        },
        buffer_size));
  }
  ScratchFolder folder;
};

TEST_P(ListingPage, TheSameBytesThroughAnyBuffer) {
  for (const std::string& data : {GetParam().data(), std::string()}) {
    const std::string expected = page_of(data, 1 << 24);
    for (const std::size_t buffer_size : testing_support::tested_buffer_sizes) {
      SCOPED_TRACE(testing::Message() << data.size() << " data bytes, buffer of " << buffer_size);
      const std::string page = page_of(data, buffer_size);
      // Where the pages part, rather than megabytes of both.
      const auto [ours, theirs] =
          std::mismatch(page.begin(), page.end(), expected.begin(), expected.end());
      EXPECT_EQ(ours - page.begin(), static_cast<std::ptrdiff_t>(expected.size()));
      EXPECT_EQ(page.size(), expected.size());
    }
  }
}

// Text fields filled to their last byte, each followed in the record by
// markup (the next field, or the bytes no listing reads): a cell shows its
// field's bytes and nothing past them.
TEST(ListingRow, AFieldFilledToItsEndShowsNothingPastIt) {
  const std::string users = file_of(sample::encode_user(
      {std::string(36, 'N'), std::string(36, 'L'), std::string(21, 'A'), "pw", 1, 2, 3, 4}, '<'));
  const std::string calls =
      file_of(sample::encode_call({std::string(36, 'N'), std::string(36, 'L'), 1, 2, 3}, '<'));
  struct Case {
    const char* name;
    report::ListingWriter write;
    std::size_t record_size;
    const std::string& data;
  };
  const Case cases[] = {{"user listing", user_listing::write_page, user_size, users},
                        {"callers log", callers_log::write_page, call_size, calls}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    write_file(folder / "data.bbs", c.data);
    auto data_file = report::DataFile::open(folder / "data.bbs").file;
    ASSERT_TRUE(data_file);
    const std::string page =
        render([&](report::PageWriter& out) { c.write(*data_file, out, c.record_size, nullptr); });
    for (const std::string& text : {std::string(36, 'N'), std::string(36, 'L')}) {
      EXPECT_NE(page.find(">" + text + "</font>"), std::string::npos) << text;
    }
    EXPECT_EQ(page.find("&lt;"), std::string::npos) << "a byte past a field reached the page";
  }
}

const Listing bundled_user_rows{"UserListing", user_listing::write_page, user_size, bundled_users};
const Listing bundled_call_rows{"CallersLog", callers_log::write_page, call_size, bundled_calls};
const Listing many_user_rows{"ManyUserRows", user_listing::write_page, user_size, many_users<>};
const Listing many_call_rows{"ManyCallRows", callers_log::write_page, call_size, many_calls};

const Listing longest_user_rows_as_stored{"LongestUserRows", user_listing::write_page, user_size,
                                          longest_rows<user_filled_with<>>};
const Listing longest_call_rows_as_stored{"LongestCallRows", callers_log::write_page, call_size,
                                          longest_rows<call_filled_with>};
const Listing longest_user_rows_in_utf8{"LongestUserRowsInUtf8", user_listing::write_page,
                                        user_size, longest_rows<user_filled_with<>>, "CP437"};
const Listing longest_call_rows_in_utf8{"LongestCallRowsInUtf8", callers_log::write_page, call_size,
                                        longest_rows<call_filled_with>, "CP437"};

// The Unix port's records: the same rows from the other layout.
constexpr std::size_t unix_user_size = layout::user::unix_port.record_size;
const Listing many_unix_user_rows{"ManyUnixUserRows", user_listing::write_page, unix_user_size,
                                  many_users<layout::user::unix_port>};
const Listing longest_unix_user_rows_in_utf8{
    "LongestUnixUserRowsInUtf8", user_listing::write_page, unix_user_size,
    longest_rows<user_filled_with<layout::user::unix_port>>, "CP437"};

INSTANTIATE_TEST_SUITE_P(Listings, ListingPage,
                         testing::Values(bundled_user_rows, bundled_call_rows, many_user_rows,
                                         many_call_rows, longest_user_rows_as_stored,
                                         longest_call_rows_as_stored, longest_user_rows_in_utf8,
                                         longest_call_rows_in_utf8, many_unix_user_rows,
                                         longest_unix_user_rows_in_utf8),
                         [](const testing::TestParamInfo<Listing>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
