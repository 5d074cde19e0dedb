/*
 * Rewrites menu-table shortcuts into their Windows spelling by chained, non-overlapping substring
 * replacement.
 */
#include "project_menu/shortcut_label.hpp"

namespace project_menu {

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  // An empty `from` would match everywhere without advancing, so the text comes back unchanged.
  if (from.empty()) return std::string(text);
  std::string replaced;
  replaced.reserve(text.size());
  for (;;) {
    auto found = text.find(from);
    if (found == std::string_view::npos) break;
    replaced.append(text.substr(0, found)).append(to);
    // The search resumes past the match, so inserted text is never rescanned.
    text.remove_prefix(found + from.size());
  }
  replaced.append(text);
  return replaced;
}

std::string shortcut_label(std::string_view shortcut) {
  auto label = replace_all(shortcut, "Cmd+", "Ctrl+");
  label = replace_all(label, "\u2325", "Alt+");
  return replace_all(label, "\u21E7", "Shift+");
}

}  // namespace project_menu
