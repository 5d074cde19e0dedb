/*
 * Owns a temporary folder by its path and deletes it with all its contents when destroyed or
 * overwritten by a move. An empty path marks an object that owns nothing, which is what a
 * moved-from object holds.
 */
#include "project_sessions/runtime/workspace_folder.hpp"

#include <system_error>
#include <utility>

#include "support/files/random_name.hpp"
#include "support/files/unique_file.hpp"

namespace project_sessions {

support::Result<WorkspaceFolder> WorkspaceFolder::create() {
  std::error_code error;
  auto temporary = std::filesystem::temp_directory_path(error);
  if (error) return support::fail(error.message());
  TRY_ASSIGN(auto folder, support::files::create_unique_folder(temporary, support::files::temporary_name_prefix));
  return WorkspaceFolder(std::move(folder));
}

WorkspaceFolder::WorkspaceFolder(WorkspaceFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

WorkspaceFolder& WorkspaceFolder::operator=(WorkspaceFolder&& other) noexcept {
  if (this != &other) {
    // The folder held until now is deleted before the other's is taken, so move-assigning over a
    // live workspace does not leave its folder behind.
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

WorkspaceFolder::~WorkspaceFolder() { remove(); }

void WorkspaceFolder::remove() noexcept {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

}  // namespace project_sessions
