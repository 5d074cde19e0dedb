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

#include "framework/labels.hpp"
#include "project_sessions/local_session.hpp"
#include "support/url/url.hpp"

namespace editor_protocol {

// Under the map's lock: in memory but for the runtime's exit test, which
// never blocks. A copy of the address, or none.
std::optional<support::url::Url> live_session_address(project_sessions::LocalSessions& sessions,
                                                      const framework::Label& editor);

}  // namespace editor_protocol
