// File: report_support.h
//
// What the two BBS report programs share, one header per concern: the data
// file they read, the page writer (every LF stored as CR LF), creating the
// page file, the frame of a page, a
// table's rows, the stamps and the console.
//
// Failures are seen in return values; nothing here throws.
#pragma once

#include "clock_stamp.h"
#include "console.h"
#include "data_file.h"
#include "packed_stamp.h"
#include "page_file.h"
#include "page_frame.h"
#include "page_writer.h"
#include "table_row.h"
