/*
 * Works out the runtime's folder from the executable path it is configured with, reads the sets
 * under that folder's _internal/charsets, and turns each one into an [id, title] pair, keeping
 * their order.
 */
#include "project_sessions/new_project/project_charsets.hpp"

#include "project_sessions/new_project/charsets.hpp"
#include "project_sessions/runtime/local_runtime_path.hpp"
#include "support/files/trailing_separators.hpp"

namespace project_sessions {

std::optional<std::filesystem::path> runtime_folder(const std::filesystem::path& runtime) {
  // "rt/vanto-local/" names the same program as "rt/vanto-local", whose
  // folder is "rt", not "rt/vanto-local".
  const std::filesystem::path named = support::files::without_trailing_separators(runtime);
  // An empty path and a bare root such as "/" have no relative part and so no folder for an
  // executable; a bare name such as "rt" gives an empty parent, the current folder.
  if (!named.has_relative_path()) return std::nullopt;
  return named.parent_path();
}

support::Result<support::Json> project_charsets(const framework::App& app) {
  TRY_ASSIGN(const std::filesystem::path runtime, local_runtime_path(app));
  const auto folder = runtime_folder(runtime);
  if (!folder) return support::fail(missing_runtime_directory_text);
  TRY_ASSIGN(const auto sets, read_charsets(*folder / "_internal" / "charsets"));

  support::Json answer = support::Json::array();
  for (const Charset& set : sets) answer.push_back(support::Json::array({set.id, set.title}));
  return answer;
}

}  // namespace project_sessions
