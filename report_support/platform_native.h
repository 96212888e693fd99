// File: platform_native.h
//
// The platform layer's helpers in the system's own terms, shared by the code
// that makes system calls of its own beside it: platform_posix.cpp or
// platform_windows.cpp, and quorix-publish's web_folder_posix.cpp or
// web_folder_windows.cpp. Nothing else includes it.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "platform.h"

namespace report::platform {

// The words for one of the programs' own error codes (platform.h); nullptr
// for any other code, which is the system's.
inline const char* own_error_text(ErrorCode error) {
  switch (error) {
    case file_cut_while_read:
      return "The file was cut while it was read";
    case file_replaced_while_opened:
      return "The file was replaced as it was opened";
    case not_a_regular_file:
      return "Not a regular file";
    case not_this_accounts_file:
      return "A link, or a file of another account, never used";
    case lock_not_replaceable_here:
      return "Not a file of this account's own (0600, with no other name), and this file system "
             "cannot put a new one in its place in one step";
    default:
      return nullptr;
  }
}

#ifdef _WIN32

inline HANDLE native(const File& file) { return reinterpret_cast<HANDLE>(file.handle()); }

// The identity of the open file `handle`; not known when the system cannot
// name it (a console or a pipe).
FileIdentity identity_of(HANDLE handle);

// Takes `handle`, as an open call gave it, into an owned File, its identity
// and whether it is a regular file worked out from it. Not open, with
// GetLastError() as the error, when the open failed (INVALID_HANDLE_VALUE).
Opened take_handle(HANDLE handle);

#else

inline int descriptor(const File& file) { return static_cast<int>(file.handle()); }

// The identity of the file `status` describes.
FileIdentity identity_of(const struct stat& status);

// Takes `fd`, as an open call gave it, into an owned File, its identity and
// whether it is a regular file worked out by fstat, which fills `status`.
// Not open, with errno as the error, when the open failed (-1) or fstat did
// (the descriptor is then closed).
Opened take_descriptor(int fd, struct stat& status);

#endif

}  // namespace report::platform
