#pragma once

// Sessions as open_project leaves them, around real runs of the stand-in
// local runtime: its standard streams piped, its announced address read from
// the first line as the launch reads it, a workspace folder of its own. For the relay's tests and
// benchmark, which put such sessions into a LocalSessionMap themselves.

#include <filesystem>
#include <string>

#include "common/local_runtime/runtime_control.hpp"
#include "project_sessions/local_session.hpp"

namespace editor_protocol_test {

// Starts a project run of the stand-in for `project` (the control folder's
// behaviour key is its last component). Throws std::runtime_error, failing
// the test, when the run does not start or announce an address the launch
// accepts.
project_sessions::LocalSession stand_in_session(const test_support::local_runtime::RuntimeControl& control,
                                                const std::filesystem::path& project, const framework::Label& editor);

// The same in this program's own environment: the control folder named
// there, if any; without one the run records nothing and behaves by its
// defaults (the benchmark's case: its bodies would fill the records).
project_sessions::LocalSession stand_in_session(const std::filesystem::path& project, const framework::Label& editor);

}  // namespace editor_protocol_test
