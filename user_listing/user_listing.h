// File: user_listing.h
//
// The table of the User Listing page: eight columns, one row per user.
#pragma once

#include "report_support.h"
#include "user_record.h"

// Shown in the Password column of every row instead of the stored password;
// it says nothing about the password, not even its length.
inline constexpr char password_mask[] = "********";

// Writes the whole User Listing page: the frame, the table and one row for
// each whole record left in `users`, which is closed after the last one.
void write_user_listing(report::DataFile& users, report::ReportStream& page);

// Writes the table's start and its header row.
void write_user_table_start(report::ReportStream& page);

// Writes one row of eight cells for `user`.
void write_user_row(report::ReportStream& page, const UserRecord& user);
