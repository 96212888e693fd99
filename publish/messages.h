// File: messages.h
//
// Every message a run of quorix-publish says, made here: one line each,
// naming the file and the reason, and, for a page not published, ending
// with what became of it. Paths come already made printable.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "data_file_kind.h"
#include "platform.h"

namespace publish::message {

using report::platform::ErrorCode;

// A wait as a message says it: "10 minutes", "2 seconds".
std::string said_as_wait(std::chrono::milliseconds wait);

// What became of a page not published: "user.htm kept" when yesterday's is
// there, "user.htm not published" when there is none.
std::string kept_or_not(std::string_view page_name, bool yesterdays_there);
// `reason`, then what became of the page.
std::string with_page_kept(std::string_view reason, std::string_view page_name,
                           bool yesterdays_there);

// The web folder and its run lock. `lock_file` is the lock's path, empty
// where the lock is no file; `holder` its holder's process, 0 when untold.
std::string cannot_open_web_folder(std::string_view folder, ErrorCode error);
std::string another_run_publishing(std::string_view folder, std::chrono::milliseconds waited,
                                   std::string_view lock_file, long long holder);
std::string cannot_lock_web_folder(std::string_view folder, std::string_view lock_file,
                                   ErrorCode error);

// A data file as it is opened and read.
std::string cannot_open(std::string_view path, ErrorCode error);
std::string cannot_read(std::string_view path, ErrorCode error);
std::string cannot_read_again(std::string_view path, ErrorCode error);
std::string cannot_take_last(std::string_view record_noun, std::string_view path, ErrorCode error);
std::string cannot_read_back_last(std::string_view record_noun, std::string_view path,
                                  ErrorCode error);
std::string is_the_page_itself(std::string_view path, std::string_view page_path);
std::string not_a_regular_file(std::string_view path);
std::string made_by_the_system(std::string_view path);
std::string holds_more_than_its_size(std::string_view path, unsigned long long size);
std::string ended_short(std::string_view path, unsigned long long ended_at,
                        unsigned long long size);
std::string kept_changing(std::string_view path, std::chrono::milliseconds settle_time,
                          std::chrono::milliseconds waited);

// What a data file is, when it makes no page.
std::string holds_no_users(std::string_view path);
std::string less_than_one_user_record(std::string_view path, unsigned long long size);
// `log_is_a_user_file`: the callers log given is a user file too.
std::string not_a_user_file(std::string_view path, bool log_is_a_user_file);
std::string not_whole_records(std::string_view path, unsigned long long size,
                              std::size_t record_size, std::string_view record_noun);
std::string not_wholly_a_user_file(std::string_view path, unsigned long long unmarked,
                                   std::size_t record_size);
// What the other data file of a user file given as the callers log is.
enum class MixUp { user_file_twice, both_user_files, wrong_way_round };
std::string user_file_not_a_log(std::string_view path, MixUp mix_up);
std::string user_marks_in_a_log(std::string_view path, const layout::MarkRun& run);
std::string user_marks_in_a_log(std::string_view path, const layout::MarkRun& run, MixUp mix_up);

// A page as it is written into the web folder and given its name.
std::string cannot_create_new_page(std::string_view folder, ErrorCode error);
std::string cannot_write(std::string_view path, ErrorCode error);
std::string new_page_moved(std::string_view new_page_path);
std::string cannot_replace(std::string_view page_path, ErrorCode error);
std::string replaced_as_published(std::string_view page_path);
std::string of_another_account(std::string_view path, std::string_view kind, std::string_view whose,
                               std::string_view page_name);

// A page made with another page's reading, when that page was not published.
std::string without_the_listing(std::string_view page_name, std::string_view listing_name,
                                std::string_view why);
std::string made_with_the_listings(std::string_view page_name);

// The BBS's node files (--system-folder): what a fault leaves out, after
// its reason.
std::string cannot_open_system_folder(std::string_view folder, ErrorCode error);
std::string not_one_user_record(std::string_view path, unsigned long long size,
                                std::size_t record_size, std::size_t other_record_size);
std::string not_node_statistics(std::string_view path, unsigned long long size,
                                std::size_t file_size, std::size_t other_file_size);
std::string not_of_version(std::string_view path, unsigned version, unsigned wanted);
std::string node_left_out(std::string_view reason, unsigned task);
std::string node_caller_unnamed(std::string_view reason, unsigned task);
std::string statistics_left_out(std::string_view reason, unsigned task);
std::string node_kept_changing(unsigned task, std::chrono::milliseconds settle_time,
                               std::chrono::milliseconds waited);

}  // namespace publish::message
