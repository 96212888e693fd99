// File: reading/record_watchers.h
//
// Filters a data file's records pass through on the way to their page's own
// (every record shown when that is null): each looks at every record read
// for what the page's reading must also know.
#pragma once

#include <span>

#include "data_file_kind.h"
#include "reading/reading_hook.h"
#include "record_filter.h"
#include "record_layout.h"

namespace publish {

// Sees every record of a user file, marked as the BBS marks each user record
// in the layout its first record names, or not, and hands each on to the
// filter of its page (every one shown when there is none). A file whose
// records are not all marked is not wholly a user file of that layout (one
// of the other layout that also carries 23 at the first layout's place, or
// records behind bytes of another kind): read in that layout it could show
// bytes of passwords.
class MarkedUserRecords final : public report::RecordFilter {
 public:
  MarkedUserRecords(const layout::Layout& records, report::RecordFilter* then)
      : records_(records), then_(then) {}
  bool shows(std::span<const unsigned char> user) override {
    if (!layout::carries_its_mark(user, records_)) ++unmarked_;
    return then_ == nullptr || then_->shows(user);
  }
  unsigned long long unmarked() const { return unmarked_; }

 private:
  const layout::Layout& records_;
  report::RecordFilter* then_;
  unsigned long long unmarked_ = 0;
};

// Sees every call the Callers Log reads, with the byte it lies at, for a run
// of user records' marks (layout::UserMarkTracker), and hands each on to
// the filter of its page. The log's head was looked at by its rule; a user
// file whose head was lost shows its run further in.
class CallsWatchedForUserMarks final : public report::RecordFilter {
 public:
  CallsWatchedForUserMarks(unsigned long long first_at, layout::UserMarkTracker& tracker,
                           report::RecordFilter* then)
      : at_(first_at), tracker_(tracker), then_(then) {}
  bool shows(std::span<const unsigned char> call) override {
    tracker_.see_call(call.first<layout::caller::record_size>(), at_);
    at_ += layout::caller::record_size;
    return then_ == nullptr || then_->shows(call);
  }

 private:
  unsigned long long at_;
  layout::UserMarkTracker& tracker_;
  report::RecordFilter* then_;
};

// Calls the hook as the reading sees its first record, then shows what
// `then` shows (every record when it is null).
class HookAtFirstRecord final : public report::RecordFilter {
 public:
  HookAtFirstRecord(const ReadingHook& hook, const Path& path, report::RecordFilter* then)
      : hook_(hook), path_(path), then_(then) {}
  bool shows(std::span<const unsigned char> record) override {
    if (!called_) {
      called_ = true;
      hook_(ReadingStep::mid_reading, path_);
    }
    return then_ == nullptr || then_->shows(record);
  }

 private:
  const ReadingHook& hook_;
  const Path& path_;
  report::RecordFilter* then_;
  bool called_ = false;
};

}  // namespace publish
