#pragma once

// A project run, in the runtime contract's order: check the arguments, listen
// on 127.0.0.1 at a port of the system's choosing, leave sources.json (and,
// when steered, the project) on disk, write the first line, then serve HTTP
// until standard input ends.
//
// Records: `bad_arguments` (reason) for arguments that break the contract;
// `announced` (bytes_hex, text, url) just before the first line goes out;
// then `request` per request, `flooded`, `stdin_eof` and `exit`.

#include "arguments.hpp"
#include "behaviour.hpp"
#include "recorder.hpp"

namespace stand_in {

[[noreturn]] void run_project(const Arguments& arguments, const Behaviour& behaviour, const Recorder& recorder);

}  // namespace stand_in
