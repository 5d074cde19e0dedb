/*
 * Walks a path's bytes from the end to find the last component that names something.
 */
#include "project_sessions/family/path_names.hpp"

namespace project_sessions {

std::string_view last_path_name(std::string_view path) {
  while (!path.empty()) {
    const auto slash = path.rfind('/');
    const std::string_view component = slash == std::string_view::npos ? path : path.substr(slash + 1);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    // For "/x/Fam/.", the loop drops "." and then "" before it returns "Fam".
    if (component.empty() || component == ".") continue;
    return component == ".." ? std::string_view() : component;
  }
  return {};
}

}  // namespace project_sessions
