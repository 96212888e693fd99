// File: callers_log.h
//
// The Callers Log page: the frame around a table of four columns, one row
// per call.
#pragma once

#include "caller_record.h"
#include "data_file.h"
#include "page_writer.h"

// Writes the whole Callers Log page: the frame, the table and one row for
// each whole record left in `calls`. The reading stops early once a write to
// `page` has failed, since nothing more can reach the file.
void write_callers_log(report::DataFile& calls, report::PageWriter& page);

// Writes the table's start and its header row.
void write_caller_table_start(report::PageWriter& page);

// Writes one row of four cells for `call`.
void write_caller_row(report::PageWriter& page, const CallerRecord& call);
