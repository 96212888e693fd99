// A user file given as the callers log.
#include "user_marks.h"

#include <algorithm>
#include <memory>

namespace callers_log {

std::optional<report::platform::ErrorCode> watch_for_user_marks(report::DataFile& calls,
                                                                unsigned long long from,
                                                                unsigned long long to,
                                                                layout::UserMarkTracker& tracker) {
  // A few of the reading's blocks' worth: the marks are one byte in 460.
  constexpr std::size_t block_size = std::size_t{64} * 1024;
  const auto block = std::make_unique_for_overwrite<unsigned char[]>(block_size);
  for (unsigned long long at = from; at < to;) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<unsigned long long>(block_size, to - at));
    report::platform::ErrorCode error = 0;
    const long long got = calls.read_at({block.get(), wanted}, at, error);
    if (got < 0) return error;
    if (got == 0) break;
    tracker.see({block.get(), static_cast<std::size_t>(got)}, at);
    at += static_cast<unsigned long long>(got);
  }
  return std::nullopt;
}

LogLook look_at_log(report::DataFile& calls) {
  const auto head = calls.first_bytes(layout::head_looked_at);
  if (layout::user_layout_marked(head) != nullptr) {
    return {.user_file = true, .unread = std::nullopt};
  }
  layout::UserMarkTracker tracker;
  tracker.see(head, 0);
  if (tracker.run().records == nullptr && calls.state().regular) {
    if (const auto failure = watch_for_user_marks(calls, head.size(), ~0ULL, tracker)) {
      return {.user_file = false, .unread = failure};
    }
  }
  return {.user_file = tracker.run().records != nullptr, .unread = std::nullopt};
}

}  // namespace callers_log
