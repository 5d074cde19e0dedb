#pragma once

// Which runtime an editor web view's requests go to: the address of the live
// session whose editor_label is the web view's label.
//
// The map is keyed by launcher window, so the lookup walks its sessions and
// takes the first with that editor label (labels are unique). Its runtime is
// asked, without waiting, whether it has ended: ended, or the question
// failing, counts as no session. The session stays in the map either way;
// only the project commands, a window's end and the exit remove sessions.

#include <optional>

#include "framework/app.hpp"
#include "project_sessions/local_session.hpp"
#include "support/tasks/task.hpp"
#include "support/url/url.hpp"

namespace editor_protocol {

// The lookup itself, under the map's lock: in memory but for the runtime's
// exit test, which never blocks. A copy of the address, or none.
std::optional<support::url::Url> live_session_address(project_sessions::LocalSessions& sessions,
                                                      const framework::Label& editor);

// Takes the map's lock without parking a worker on it (open_project holds it
// while a runtime starts) and releases it before returning, so no network
// work ever happens under it. The copied address, none when there is no live
// session (or no map), or the poisoned lock's text.
support::tasks::Task<support::Result<std::optional<support::url::Url>>> live_runtime_address(
    const framework::App& app, const framework::Label& editor);

}  // namespace editor_protocol
