/*
 * Fetches the shared LocalSessionMap from application state, failing with session_map_missing_text
 * when none is registered.
 */
#include "project_sessions/session_map.hpp"

namespace project_sessions {

support::Result<std::shared_ptr<LocalSessionMap>> session_map(const framework::App& app) {
  auto map = app.state<LocalSessionMap>();
  if (!map) return support::fail(session_map_missing_text);
  return map;
}

}  // namespace project_sessions
