#pragma once

// Opening local projects in vanto_e2e_app with the stand-in runtime:
//  - the time from the launcher page's open_project to the editor page's
//    load, against the stand-in's own start-up to its announce line plus a
//    load of the page it serves in plain_webkit, in turns, run by run;
//  - the UI process's resident memory per open project, ten projects open
//    in ten launcher windows (the windows opened before the first reading),
//    beside the resident memory of a stand-in runtime of the same run.

#include <filesystem>

#include "harness/x_session.hpp"

namespace shell_bench {

// Each prints its report and appends its row to `summary` (none: empty);
// false when a program failed.
bool run_project_open(const e2e::XSession& x, const std::filesystem::path& folder, int runs,
                      const std::filesystem::path& summary);
bool run_memory_per_project(const e2e::XSession& x, const std::filesystem::path& folder, int runs,
                            const std::filesystem::path& summary);

}  // namespace shell_bench
