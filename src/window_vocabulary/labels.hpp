#pragma once

// The kinds of window and web view labels. All tests compare bytes exactly,
// with case, and trim nothing.

#include <string_view>

namespace window_vocabulary {

// "launcher", or "launcher-" followed by one or more ASCII digits and nothing else.
bool is_launcher_label(std::string_view label);
// Begins with "editor-" ("editor-" alone included).
bool is_editor_label(std::string_view label);
// Begins with "cloud-" ("cloud-" alone included).
bool is_cloud_label(std::string_view label);

}  // namespace window_vocabulary
