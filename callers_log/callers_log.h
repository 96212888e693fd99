// File: callers_log.h
//
// The table of the Callers Log page: four columns, one row per call.
#pragma once

#include "caller_record.h"
#include "report_support.h"

// Writes the whole Callers Log page: the frame, the table and one row for
// each whole record left in `calls`, which is closed after the last one.
void write_callers_log(report::DataFile& calls, report::ReportStream& page);

// Writes the table's start and its header row.
void write_caller_table_start(report::ReportStream& page);

// Writes one row of four cells for `call`.
void write_caller_row(report::ReportStream& page, const CallerRecord& call);
