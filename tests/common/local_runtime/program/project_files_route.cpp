/*
 * Builds the route that lists the project's folder on each request.
 */
#include "project_files_route.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace stand_in {

namespace {

std::vector<std::string> folder_entries(const std::filesystem::path& project) {
  std::error_code error;
  // A path that does not exist or cannot be checked counts as a file, so its parent folder is
  // listed.
  const std::filesystem::path folder = std::filesystem::is_directory(project, error) ? project : project.parent_path();
  std::vector<std::string> names;
  for (auto entry = std::filesystem::directory_iterator(folder, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    std::error_code kind;
    // A failed folder check counts the entry as a file, with no trailing slash.
    names.push_back(entry->path().filename().string() + (entry->is_directory(kind) ? "/" : ""));
  }
  std::ranges::sort(names);
  // Sorting before truncating keeps the first 12 names in byte order, not the first 12 the system
  // returned.
  if (names.size() > shown_project_files) names.resize(shown_project_files);
  return names;
}

}  // namespace

Route project_files_route(const std::string& project) {
  return Route{"GET", "/stand-in/project",
               [project](const httplib::Request&, httplib::Response& response, RequestRecord&) {
                 const std::filesystem::path path(project);
                 const Json answer{{"name", path.filename().string()}, {"files", folder_entries(path)}};
                 // The replace handler turns invalid UTF-8 in a file name into replacement
                 // characters instead of throwing.
                 response.set_content(answer.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
               }};
}

}  // namespace stand_in
