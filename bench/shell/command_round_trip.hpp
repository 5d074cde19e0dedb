#pragma once

// A command's round trip as a page meets it (invoke → answer): e2e_echo,
// answered by the shell's command handler behind the command bridge's
// checks, in vanto_e2e_app's launcher page, against a bare script message
// with reply (the mechanism the shell's bridge is built on) answered by
// plain_webkit with the value it was sent. Pages see a clock coarsened to a
// millisecond, so calls are timed in batches; the figures are over the
// batches' means. The two programs take turns, run by run.

#include <filesystem>

#include "harness/x_session.hpp"

namespace shell_bench {

// Prints its report and appends its row to `summary` (none: empty); false
// when a program or a script failed.
bool run_command_round_trip(const e2e::XSession& x, const std::filesystem::path& folder, int runs,
                            const std::filesystem::path& summary);

}  // namespace shell_bench
