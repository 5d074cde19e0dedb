#pragma once

// A session's temporary workspace folder (".tmp" and 6 random characters in
// the system's temporary folder). Its owner deletes it with all its contents
// when it lets go of it; errors while deleting are ignored.

#include <filesystem>

#include "support/result.hpp"

namespace project_sessions {

class WorkspaceFolder {
 public:
  // Creates a new, empty folder in the system's temporary folder.
  static support::Result<WorkspaceFolder> create();
  // Takes ownership of an existing folder.
  explicit WorkspaceFolder(std::filesystem::path path) : path_(std::move(path)) {}

  WorkspaceFolder(WorkspaceFolder&& other) noexcept;
  WorkspaceFolder& operator=(WorkspaceFolder&& other) noexcept;
  WorkspaceFolder(const WorkspaceFolder&) = delete;
  WorkspaceFolder& operator=(const WorkspaceFolder&) = delete;
  ~WorkspaceFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  void remove() noexcept;
  std::filesystem::path path_;
};

}  // namespace project_sessions
