#pragma once

// The refusal that import_kind and project_charsets give a caller whose
// label is not a launcher page's (project_windows::is_launcher_label).
// open_project and project_destination refuse with a text of their own.

namespace project_sessions {

inline constexpr const char* launcher_required_text = "Launcher required";

}  // namespace project_sessions
