#include "project_sessions/stop_local_session.hpp"

#include <thread>
#include <vector>

#include "project_sessions/detached_stops.hpp"
#include "project_sessions/runtime/runtime_connections.hpp"

namespace project_sessions {

void stop_local_session(LocalSession& session) {
  LocalSession* only[] = {&session};
  stop_local_sessions(only);
}

void stop_local_sessions(std::span<LocalSession*> sessions) {
  for (LocalSession* session : sessions) (void)session->child.take_stdin();
  const auto deadline = std::chrono::steady_clock::now() + stop_wait;
  std::vector<LocalSession*> waiting(sessions.begin(), sessions.end());
  for (;;) {
    // A runtime that has ended, or that cannot be asked about, is waited for no more.
    std::erase_if(waiting, [](LocalSession* session) {
      auto ended = session->child.try_wait();
      return !ended || ended->has_value();
    });
    if (waiting.empty() || std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(stop_poll);
  }
}

void session_shutdown_blocking(framework::App app, framework::Label window) {
  auto map = app.state<LocalSessionMap>();
  if (!map) return;
  // Declared before the session, so it ends once the session, with its
  // workspace folder, is gone.
  std::optional<DetachedStops::Stop> under_way;
  std::optional<LocalSession> removed;
  {
    auto sessions = map->lock();
    if (!sessions) return;
    auto found = (*sessions)->find(window);
    if (found == (*sessions)->end()) return;
    if (const auto stops = app.state<DetachedStops>()) under_way.emplace(stops->begin());
    removed.emplace(std::move(found->second));
    (*sessions)->erase(found);
  }
  end_editor_relays(app, removed->editor_label);
  stop_local_session(*removed);
  close_idle_runtime_connections(app);
}

}  // namespace project_sessions
