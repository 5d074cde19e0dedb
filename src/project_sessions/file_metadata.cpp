/*
 * Funnels stat and lstat through one helper. The helper passes the path's bytes to the system once
 * and reports failure as a system-category error code.
 */
#include "project_sessions/file_metadata.hpp"

#include <cerrno>
#include <string>

#include "support/files/trailing_separators.hpp"

namespace project_sessions {

namespace {

using StatCall = int (*)(const char*, struct stat*);

std::expected<struct stat, std::error_code> query(const std::filesystem::path& path, StatCall call) {
  const std::string& bytes = path.native();
  if (bytes.find('\0') != std::string::npos) return std::unexpected(std::error_code(EINVAL, std::system_category()));
  struct stat metadata {};
  // errno is read right after the failing call, before anything else can change it.
  if (call(bytes.c_str(), &metadata) != 0) return std::unexpected(std::error_code(errno, std::system_category()));
  return metadata;
}

}  // namespace

std::expected<struct stat, std::error_code> link_metadata(const std::filesystem::path& path) {
  // lstat("Link/") resolves the link: the trailing separator asks for the
  // folder it names.
  return query(support::files::without_trailing_separators(path), ::lstat);
}

std::expected<struct stat, std::error_code> followed_metadata(const std::filesystem::path& path) {
  return query(path, ::stat);
}

}  // namespace project_sessions
