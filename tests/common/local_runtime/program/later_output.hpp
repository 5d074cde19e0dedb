#pragma once

// What a project run writes after its first line, each stream on a thread of
// its own so that a reader who is slow on one stream holds up neither the
// other stream nor the HTTP server:
//   standard error: `stderr_text` then `stderr_bytes`, then the record
//     `stderr_written` (bytes, complete);
//   standard output: `flood_lines` lines, then the record `flooded` (lines).
// A test waits for those records before it closes the input: the run ends
// then, wherever its writing threads are.

#include "behaviour.hpp"
#include "recorder.hpp"

namespace stand_in {

void start_later_output(const Behaviour& behaviour, const Recorder& recorder);

}  // namespace stand_in
