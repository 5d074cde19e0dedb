/*
 * Tells whether the text exactly matches one of project_actions, found by a linear search.
 */
#include "project_windows/project_actions.hpp"

#include <algorithm>

namespace project_windows {

bool is_project_action(std::string_view text) { return std::ranges::find(project_actions, text) != project_actions.end(); }

}  // namespace project_windows
