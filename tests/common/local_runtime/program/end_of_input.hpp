#pragma once

// A project run started with --parent-stdin ends when its standard input
// reaches end of stream: read it to the end (whatever comes is dropped),
// record `stdin_eof` (bytes read), then do what `on_stdin_eof` says.

#include "behaviour.hpp"
#include "recorder.hpp"

namespace stand_in {

// BLOCKING: returns never; with "ignore" the run goes on until something
// else ends it (the lifetime limit at the latest).
[[noreturn]] void serve_until_end_of_input(const StdinEofBehaviour& behaviour, const Recorder& recorder);

}  // namespace stand_in
