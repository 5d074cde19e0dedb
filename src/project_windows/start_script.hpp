#pragma once

// The script that hands a new launcher page its start object, run in the
// page's main frame before the page's own scripts:
//
//   window.__vantoStart = {"action":<action>,"project":<project>};
//
// Each member is a JSON string or null, in that order, in compact JSON: no
// white space, text beyond ASCII written as itself, and only the quotation
// mark, the reverse solidus and U+0000 to U+001F escaped (so each "\" of a
// Windows path is written twice).

#include <filesystem>
#include <optional>
#include <string>

#include "support/result.hpp"

namespace project_windows {

// The action is written unchanged; the caller has checked it. A project path
// whose bytes are not UTF-8 fails with "path contains invalid UTF-8 characters".
support::Result<std::string> start_script(const std::optional<std::string>& action,
                                          const std::optional<std::filesystem::path>& project);

}  // namespace project_windows
