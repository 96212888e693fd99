// Arbitrary bytes as a user file, through ROSTRIX's reading and page writing.
#include <cstdint>

#include "data_file_kind.h"
#include "fuzz_harness.h"
#include "user_listing.h"

namespace {

constexpr std::string_view font = "<font face=\"Arial\">";
constexpr fuzzing::CellShape left{"<td align=\"left\" bgcolor=\"#FFFFFF\" nowrap valign=\"top\">",
                                  font};
constexpr fuzzing::CellShape centred{
    "<td align=\"center\" bgcolor=\"#FFFFFF\" nowrap valign=\"top\">", font};
constexpr fuzzing::CellShape row[] = {left, left,    centred, centred,
                                      left, centred, centred, centred};

}  // namespace

// Read in the layout ROSTRIX reads it in: the Unix port's when the first
// record carries that layout's mark alone, the DOS, OS/2 and Windows one
// otherwise.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::fuzz_one_input({data, size}, layout::user_layout_read_as({data, size}).record_size,
                          user_listing::write_page, row);
  return 0;
}
