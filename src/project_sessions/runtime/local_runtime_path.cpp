#include "project_sessions/runtime/local_runtime_path.hpp"

#include <cstdlib>

namespace project_sessions {

support::Result<std::filesystem::path> local_runtime_path(const framework::App& app) {
  // Read, never written: the environment is the shell's own and stays as it started.
  if (const char* set = std::getenv(local_runtime_variable)) return std::filesystem::path(set);
  TRY_ASSIGN(const std::filesystem::path resources, app.resource_dir());
  return resources / local_runtime_resource;
}

}  // namespace project_sessions
