/*
 * Walks the map for the session with this editor label. If try_wait fails or reports an exit, the
 * result is none instead of the address.
 */
#include "editor_protocol/runtime_address.hpp"

namespace editor_protocol {

std::optional<support::url::Url> live_session_address(project_sessions::LocalSessions& sessions,
                                                      const framework::Label& editor) {
  for (auto& [window, session] : sessions) {
    if (session.editor_label != editor) continue;
    auto ended = session.child.try_wait();
    if (!ended || ended->has_value()) return std::nullopt;
    return session.address;
  }
  return std::nullopt;
}

}  // namespace editor_protocol
