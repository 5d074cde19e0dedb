#pragma once

// The environment the e2e programs run in: the test's X display and a home
// of its own (configuration, data, cache and runtime folders inside it), so
// no run sees another's files or the user's.

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// Creates the folders. An empty display leaves DISPLAY unset. Sanitizer options of this process are passed on; in
// an AddressSanitizer build the programs get lsan.supp unless LSAN_OPTIONS is set.
std::vector<std::string> clean_environment(const std::string& display, const std::filesystem::path& home);

}  // namespace e2e
