#include "editor_protocol/runtime_address.hpp"

#include "support/tasks/with_lock.hpp"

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

support::tasks::Task<support::Result<std::optional<support::url::Url>>> live_runtime_address(
    const framework::App& app, const framework::Label& editor) {
  // Kept here until the lock is released: the map outlives this task's wait.
  const auto sessions = app.state<project_sessions::LocalSessionMap>();
  if (!sessions) co_return std::nullopt;
  auto copy_address = [editor](project_sessions::LocalSessions& map) { return live_session_address(map, editor); };
  co_return co_await support::tasks::with_lock(app.runtime(), *sessions, std::move(copy_address));
}

}  // namespace editor_protocol
