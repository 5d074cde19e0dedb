// Reading sources.json from a workspace folder.

#include "project_sessions/family/sources_json.hpp"

#include "support/files/read_file.hpp"
#include "support/text/utf8.hpp"

namespace project_sessions {

support::Result<Sources> read_sources_json(const std::filesystem::path& folder) {
  auto bytes = support::files::read_regular_file_if_present(folder / sources_file_name, max_sources_file_size);
  if (!bytes) {
    // The bare "larger than …" would not say which file the user's project tripped on.
    if (bytes.error() == support::files::larger_than_text(max_sources_file_size))
      return support::fail(std::string(sources_file_name) + " is " + bytes.error());
    return support::fail(std::move(bytes).error());
  }
  if (!*bytes) return Sources{};
  TRY_ASSIGN(const std::string text, support::text::require_utf8(std::move(**bytes)));
  return parse_sources_json(text);
}

}  // namespace project_sessions
