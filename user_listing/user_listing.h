// File: user_listing.h
//
// The User Listing page: the frame around a table of eight columns, one row
// per user.
#pragma once

#include "data_file.h"
#include "page_writer.h"
#include "user_record.h"

// Shown in the Password column of every row instead of the stored password;
// it says nothing about the password, not even its length.
inline constexpr char password_mask[] = "********";

// Writes the whole User Listing page: the frame, the table and one row for
// each whole record left in `users`. The reading stops early once a write to
// `page` has failed, since nothing more can reach the file.
void write_user_listing(report::DataFile& users, report::PageWriter& page);

// Writes the table's start and its header row.
void write_user_table_start(report::PageWriter& page);

// Writes one row of eight cells for `user`.
void write_user_row(report::PageWriter& page, const UserRecord& user);
