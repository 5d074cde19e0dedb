#pragma once

// The shared LocalSessionMap, or session_map_missing_text, the one text
// every command answers when the application holds none. The map comes
// unlocked; the pointer keeps it alive across a wait for its lock. Reads
// shared state only: any thread, never blocks.

#include <memory>

#include "framework/app.hpp"
#include "project_sessions/local_session.hpp"
#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* session_map_missing_text = "the session map is missing";

support::Result<std::shared_ptr<LocalSessionMap>> session_map(const framework::App& app);

}  // namespace project_sessions
