// Arbitrary bytes as a callers log, through CALTRIX's reading and page writing.
#include <cstdint>

#include "caller_layout.h"
#include "callers_log.h"
#include "fuzz_harness.h"

namespace {

constexpr fuzzing::CellShape cell{"<td align=\"center\" bgcolor=\"#FFFFFF\">",
                                  "<font face=\"Arial\" size=\"2\">"};
constexpr fuzzing::CellShape row[] = {cell, cell, cell, cell};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::fuzz_one_input({data, size}, layout::caller::records.record_size,
                          callers_log::write_page, row);
  return 0;
}
