#pragma once

// The relay measured as a page meets it, under a private X session: the same
// script of fetches runs in the editor web view of a project that
// vanto_e2e_app opened with open_project against the stand-in runtime (its
// page and requests through `vanto-editor`), and in plain_webkit, a plain
// WebKitGTK program that loaded the same page straight from a stand-in
// runtime. The two programs take turns, round by round.

#include <filesystem>

namespace relay_bench {

struct PageLevelCounts {
  int rounds = 3;
};

// Prints its report and appends its rows to the summary file (none: empty);
// false when a program failed or the script did.
bool run_page_level(const PageLevelCounts& counts, const std::filesystem::path& summary);

}  // namespace relay_bench
