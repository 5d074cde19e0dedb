#include "project_windows/start_script.hpp"

#include "support/json.hpp"
#include "support/text/utf8.hpp"

namespace project_windows {

namespace {

support::Json text_or_null(const std::optional<std::string>& text) {
  return text ? support::Json(*text) : support::Json(nullptr);
}

}  // namespace

support::Result<std::string> start_script(const std::optional<std::string>& action,
                                          const std::optional<std::filesystem::path>& project) {
  std::optional<std::string> project_text;
  if (project) {
    // Checked here rather than left to the writer, which would put U+FFFD in
    // place of the bad bytes and so name another path.
    if (!support::text::is_valid_utf8(project->native())) {
      return support::fail("path contains invalid UTF-8 characters");
    }
    project_text = project->native();
  }
  support::Json start = support::Json::object();
  start["action"] = text_or_null(action);
  start["project"] = text_or_null(project_text);
  // dump_json escapes exactly what the start object's rule asks: '"', '\'
  // and U+0000 to U+001F; '/', DEL and everything beyond ASCII stay as they are.
  return "window.__vantoStart = " + support::dump_json(start) + ";";
}

}  // namespace project_windows
