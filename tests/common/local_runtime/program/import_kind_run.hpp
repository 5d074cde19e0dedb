#pragma once

// An inspection run: `--inspect-import FILE` and nothing else. By default it
// copies the file's own bytes to standard output and exits 0, so a fixture
// holding "single\r\n" is a case of its own; `inspect` steers the output,
// standard error, exit code and a delay. It reads no input.

#include "arguments.hpp"
#include "behaviour.hpp"
#include "recorder.hpp"

namespace stand_in {

[[noreturn]] void run_inspection(const Arguments& arguments, const Behaviour& behaviour, const Recorder& recorder);

}  // namespace stand_in
