#pragma once

// A cloud run: argv exactly "--cloud-login" or "--cloud-refresh". Each run
// takes the next turn of its behaviour's `turns` (the last one repeating;
// none: print nothing and exit 0), counted in <control>/<key>.turn under a
// file lock so that runs at the same moment take different turns. It records
// `turn` (index), then `keeper` (pid) when it leaves a child holding its
// output streams and `browser` (pid) when it leaves one in its process group
// with its streams elsewhere (both started first, before the turn's waits),
// and ends with `exit`.

#include "arguments.hpp"
#include "behaviour.hpp"
#include "recorder.hpp"

namespace stand_in {

[[noreturn]] void run_cloud(const Arguments& arguments, const Behaviour& behaviour, const Recorder& recorder);

}  // namespace stand_in
