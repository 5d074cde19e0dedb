#include "project_sessions/stop_local_session.hpp"

#include <thread>

#include "project_sessions/runtime_connections.hpp"

namespace project_sessions {

void stop_local_session(LocalSession& session) {
  (void)session.child.take_stdin();
  const auto deadline = std::chrono::steady_clock::now() + stop_wait;
  for (;;) {
    auto ended = session.child.try_wait();
    if (!ended || ended->has_value()) return;
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(stop_poll);
  }
}

void session_shutdown_task(framework::App app, framework::Label window) {
  auto map = app.state<LocalSessionMap>();
  if (!map) return;
  std::optional<LocalSession> removed;
  {
    auto sessions = map->lock();
    if (!sessions) return;
    auto found = (*sessions)->find(window);
    if (found == (*sessions)->end()) return;
    removed.emplace(std::move(found->second));
    (*sessions)->erase(found);
  }
  stop_local_session(*removed);
  close_idle_runtime_connections(app);
}

}  // namespace project_sessions
