/*
 * Sorts labels into kinds by exact byte prefixes. The launcher test also requires a digit-only
 * suffix.
 */
#include "window_vocabulary/labels.hpp"

#include <algorithm>

namespace window_vocabulary {

bool is_launcher_label(std::string_view label) {
  constexpr std::string_view bare = "launcher";
  constexpr std::string_view numbered = "launcher-";
  if (label == bare) return true;
  // This rejects "launcher-" alone. "launcher-12" then passes, and "launcher-1a" fails the digit
  // check.
  if (!label.starts_with(numbered) || label.size() == numbered.size()) return false;
  auto digits = label.substr(numbered.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_editor_label(std::string_view label) { return label.starts_with("editor-"); }

bool is_cloud_label(std::string_view label) { return label.starts_with("cloud-"); }

}  // namespace window_vocabulary
