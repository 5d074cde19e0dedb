/*
 * Holds meta.json parsed once and looks titles up in it. At each step where the shape is not the
 * expected one, it falls back to the id.
 */
#include "project_sessions/new_project/charset_titles.hpp"

#include <utility>

namespace project_sessions {

support::Result<CharsetTitles> CharsetTitles::parse(std::string_view meta_text) {
  TRY_ASSIGN(support::Json meta, support::parse_json_located(meta_text));
  return CharsetTitles(std::move(meta));
}

std::string CharsetTitles::title_of(const std::string& id) const {
  // A root that is not an object, such as an array, names no titles.
  if (!meta_.is_object()) return id;
  const auto entry = meta_.find(id);
  if (entry == meta_.end() || !entry->is_object()) return id;
  const auto title = entry->find("title");
  if (title == entry->end() || !title->is_string()) return id;
  return title->get<std::string>();
}

}  // namespace project_sessions
