// The pieces a row is made of: each writes its value, and its greatest
// value fills the room it claims exactly, so a row's room is neither short
// nor wasted.
#include "table_row.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "test_support.h"

namespace {

using testing_support::render;
namespace row = report::row;

// The bytes of a row made of `pieces` alone, and the room it was given.
template <class... Pieces>
std::pair<std::string, std::size_t> row_and_room(const Pieces&... pieces) {
  return {render([&](report::PageWriter& page) { report::write_row(page, pieces...); }),
          (std::size_t{0} + ... + Pieces::longest)};
}

constexpr auto markup = report::fixed_text("</td>\n<td>");

TEST(TableRow, EachPieceAtItsGreatestFillsItsRoom) {
  report::RecordText<36> ampersands;
  for (auto& byte : ampersands.stored()) byte = '&';
  struct Case {
    std::pair<std::string, std::size_t> written;
    std::string stored;
  };
  const Case cases[] = {
      {row_and_room(row::Fixed<markup>{}), "</td>\r\n<td>"},
      {row_and_room(row::Text{ampersands}),
       [] {
         std::string all;
         for (int i = 0; i < 36; ++i) all += "&amp;";
         return all;
       }()},
      {row_and_room(row::Count{std::uint16_t{65535}}), "65535"},
      {row_and_room(row::Count{4294967295u}), "4294967295"},
      {row_and_room(row::Date{0xFFFF}), "15/31/07"},
      {row_and_room(row::Time{0xFFFF}), "31:63:62"},
      {row_and_room(row::Count{std::uint16_t{65535}}, row::Fixed<markup>{}, row::Date{0xFFFF}),
       "65535</td>\r\n<td>15/31/07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(c.written.first, c.stored);
    EXPECT_EQ(c.written.second, c.stored.size());
  }
}

TEST(TableRow, CountsWithoutPadding) {
  for (const unsigned value : {0u, 7u, 10u, 99u, 100u, 65535u, 4294967295u}) {
    EXPECT_EQ(
        render([&](report::PageWriter& page) { report::write_row(page, row::Count{value}); }, 3),
        std::to_string(value));
  }
}

// A piece that claims less room than it writes, as a wrong greatest length
// would: where rows are checked, the program stops at once rather than go
// on past its room.
struct ClaimsTooLittle {
  static constexpr std::size_t longest = 4;
  void write_to(report::BoundedWriter& out) const { out.write_put(report::put_unsigned, 65535u); }
};

TEST(TableRowDeathTest, APieceThatOutgrowsItsRoomStopsTheProgram) {
  if (!report::checks_room) GTEST_SKIP() << "this build does not check rows (QUORIX_CHECK_ROWS)";
  EXPECT_DEATH(render([](report::PageWriter& page) { report::write_row(page, ClaimsTooLittle{}); }),
               "a piece of 5 bytes was written into room for 4");
}

}  // namespace
