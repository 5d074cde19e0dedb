#pragma once

// How a run ends. Several threads may decide to end it (input closed, a
// steered crash, the lifetime limit, the inspection's verdict): the first one
// records `exit` with its code and reason and ends the process at once; any
// later one waits for that. The process ends without unwinding on purpose:
// the HTTP server's threads are still serving, and nothing needs flushing
// because every output goes out with write().

#include <chrono>
#include <string_view>

#include "recorder.hpp"

namespace stand_in {

// Exit codes of the stand-in's own making (a steered code is the test's).
inline constexpr int exit_bad_arguments = 2;  // the arguments broke the runtime's contract
inline constexpr int exit_crashed = 3;        // `crash_after_ms`: a runtime that died
inline constexpr int exit_lifetime = 4;       // `max_lifetime_ms` ran out
inline constexpr int exit_bad_control = 5;    // a behaviour file the stand-in cannot follow
inline constexpr int exit_failed = 6;         // the stand-in itself could not do its part

[[noreturn]] void end_run(const Recorder& recorder, int code, std::string_view reason);

// The same, ended by `signal_number` with its default action, as a runtime a
// signal killed (`exit` records the signal in place of a code). One whose
// default leaves the process running ends it with exit_failed.
[[noreturn]] void end_run_by_signal(const Recorder& recorder, int signal_number, std::string_view reason);

// Ends the run with exit_lifetime once `lifetime` has passed, whatever else
// the run is doing, so a failing test leaves no process behind.
void start_lifetime_limit(const Recorder& recorder, std::chrono::milliseconds lifetime);

// Tells the complaint on standard error, records it under `event` with the
// reason, and ends the run with `code`.
[[noreturn]] void refuse(const Recorder& recorder, std::string_view event, std::string_view reason, int code);

}  // namespace stand_in
