/*
 * Finds `text` in project_actions by a linear, byte-for-byte comparison of the five entries.
 */
#include "window_vocabulary/project_actions.hpp"

#include <algorithm>

namespace window_vocabulary {

bool is_project_action(std::string_view text) {
  return std::ranges::find(project_actions, text) != project_actions.end();
}

}  // namespace window_vocabulary
