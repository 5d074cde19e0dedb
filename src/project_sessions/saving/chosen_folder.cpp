/*
 * Strips trailing separators from a chosen path and returns its parent, failing when only a root,
 * or nothing, remains.
 */
#include "project_sessions/saving/chosen_folder.hpp"

#include "support/files/trailing_separators.hpp"

namespace project_sessions {

support::Result<std::filesystem::path> chosen_folder(const std::filesystem::path& chosen) {
  const std::filesystem::path named = support::files::without_trailing_separators(chosen);
  if (!named.has_relative_path()) return support::fail(invalid_destination_text);
  return named.parent_path();
}

}  // namespace project_sessions
