#pragma once

// The three standard descriptors (0, 1 and 2) of a program started with one
// of them closed, as by "2>&-". The next file such a program opens gets the
// free number, and every later write to that standard stream lands in that
// file: the diagnostic line of an opened project written into the X
// connection leaves the UI thread waiting forever for an answer the X server
// never sends. Opening /dev/null into each closed one first keeps 0, 1 and 2
// for the standard streams.

#include "support/result.hpp"

namespace support::process {

// Opens /dev/null (read and write) as each standard descriptor that is not
// open; open ones are left as they are. Called first thing in main, before
// anything else opens a file. The error: the system's text of a failed open.
// Allocates nothing unless it fails.
Status open_closed_standard_streams();

}  // namespace support::process
