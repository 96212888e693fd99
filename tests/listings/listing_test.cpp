// Both listings written through pages of every buffer size: the bytes must
// not depend on where the buffer happens to fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "callers_log.h"
#include "record_builder.h"
#include "test_support.h"
#include "user_listing.h"

namespace {

using testing_support::mask_stamp;
using testing_support::read_file;
using testing_support::render;
using testing_support::ScratchFolder;
using testing_support::write_file;

struct Listing {
  const char* name;
  void (*write)(report::DataFile& data_file, report::PageWriter& page);
  std::string (*data)();
};

void PrintTo(const Listing& listing, std::ostream* out) { *out << listing.name; }

std::string bundled_users() { return read_file(SAMPLE_DATA "/user.bbs"); }
std::string bundled_calls() { return read_file(SAMPLE_DATA "/callers.bbs"); }

// A page several default buffers long, whose every row holds markup.
std::string many_users() {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) {
    sample::append_record(bytes, sample::encode_user({std::string("N").append(std::to_string(i)),
                                                      "Here & there", "<i>", "pw", 7, 1, 2, 3}));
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
    return mask_stamp(
        render([&](report::PageWriter& page) { GetParam().write(*data_file, page); }, buffer_size));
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

const Listing bundled_user_rows{"UserListing", user_listing::write_page, bundled_users};
const Listing bundled_call_rows{"CallersLog", callers_log::write_page, bundled_calls};
const Listing many_user_rows{"ManyUserRows", user_listing::write_page, many_users};
const Listing many_call_rows{"ManyCallRows", callers_log::write_page, many_calls};

INSTANTIATE_TEST_SUITE_P(Listings, ListingPage,
                         testing::Values(bundled_user_rows, bundled_call_rows, many_user_rows,
                                         many_call_rows),
                         [](const testing::TestParamInfo<Listing>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
