#include "project_sessions/opening/open_project_request.hpp"

#include <sys/stat.h>

#include "project_sessions/file_metadata.hpp"
#include "project_sessions/new_project/ufo_destination.hpp"
#include "support/files/extension.hpp"

namespace project_sessions {

namespace {

namespace fs = std::filesystem;

bool is_new_family(const OpenProjectRequest& request) {
  return request.source && support::files::has_extension(request.project, "designspace");
}

// The family folder is what the import makes, so it must not be there yet;
// the folder holding it must be, or the runtime would have nowhere to make it.
support::Result<fs::path> new_family_path(const fs::path& designspace) {
  if (!designspace.is_absolute()) return support::fail(new_family_folder_text);
  const fs::path family = designspace.parent_path();
  if (family.empty() || family == designspace) return support::fail(new_family_folder_text);
  if (followed_metadata(family)) return support::fail(new_family_folder_text);
  const fs::path holder = family.parent_path();
  if (holder.empty() || holder == family) return support::fail(new_family_folder_text);
  const auto folder = followed_metadata(holder);
  if (!folder || !S_ISDIR(folder->st_mode)) return support::fail(new_family_folder_text);
  return designspace;
}

bool is_link(const fs::path& path) {
  const auto metadata = link_metadata(path);
  return metadata && S_ISLNK(metadata->st_mode);
}

bool is_existing_file(const fs::path& path) {
  const auto metadata = followed_metadata(path);
  return metadata && S_ISREG(metadata->st_mode);
}

}  // namespace

support::Result<fs::path> resolve_project_request(const OpenProjectRequest& request) {
  // What the page measured with project_destination was the place, not
  // whatever a link there leads to.
  if (request.destination && is_link(request.project)) return support::fail(destination_changed_text);
  TRY_ASSIGN(fs::path resolved,
             is_new_family(request) ? new_family_path(request.project) : check_ufo_destination(request.project));
  if (request.makes_new_project() && is_existing_file(resolved)) return support::fail(ufo_destination_for_new_text);
  return resolved;
}

}  // namespace project_sessions
