#pragma once

// Showing a project that is open already, in whichever launcher window holds
// it: instead of a second session, its window and editor come forward.
//
// In this order: the editor web view by its label ("Editor unavailable"
// without one); its window; that window restored and brought to the front
// with the focus; the window's launcher page hidden, if it has one; the
// editor shown, made the window's menu source and focused; and, for a master
// of a family, the event select-project-master dispatched in the editor with
// the master's key as a JSON string. A failing step answers the window
// layer's text and what was done stays done. The window that asked is not
// touched: it may be another one.
//
// Every step goes through the framework's handles, which wait for the UI
// thread: for the blocking pool, where open_project holds the session map.

#include <optional>
#include <string>

#include "framework/app.hpp"
#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* editor_unavailable_text = "Editor unavailable";

support::Status bring_project_forward(const framework::App& app, const framework::Label& editor_label,
                                      const std::optional<std::string>& master);

// window.dispatchEvent(new CustomEvent('select-project-master',{detail:"<key>"}))
std::string select_master_script(const std::string& master);

}  // namespace project_sessions
