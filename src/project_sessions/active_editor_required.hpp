#pragma once

// The refusal that the editor commands choose_family_folder,
// remember_family, save_project_draft and save_export give a caller that is
// not its window's project editor (session_for_editor). The other editor
// commands refuse with texts of their own.

namespace project_sessions {

inline constexpr const char* active_editor_required_text = "Active editor required";

}  // namespace project_sessions
