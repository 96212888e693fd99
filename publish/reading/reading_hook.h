// File: reading/reading_hook.h
//
// The steps of a data file's two readings at which a test can make a writer
// act, forcing each interleaving of a reading and a write.
#pragma once

#include <functional>

#include "platform.h"

namespace publish {

enum class ReadingStep {
  after_first_look,  // its state taken, nothing read yet
  mid_reading,       // the first reading has seen its first record
  between_readings,  // the first reading is over; the wait has not begun
  before_last_look,  // read again, its state and path not yet looked at again
};
using ReadingHook = std::function<void(ReadingStep step, const report::platform::Path& data_file)>;

}  // namespace publish
