/*
 * Resolves a calling web view to its window's session. It fails with the caller's text when the
 * web view has no window, its window's label has no session, or it is not that session's editor.
 */
#include "project_sessions/session_for_editor.hpp"

#include <string>

namespace project_sessions {

support::Result<std::reference_wrapper<LocalSession>> session_for_editor(LocalSessions& sessions,
                                                                         const framework::Webview& caller,
                                                                         std::string_view failure_text) {
  auto window = caller.window();
  if (!window) return support::fail(std::string(failure_text));
  auto found = sessions.find(window->label());
  if (found == sessions.end() || found->second.editor_label != caller.label()) {
    return support::fail(std::string(failure_text));
  }
  return std::ref(found->second);
}

}  // namespace project_sessions
