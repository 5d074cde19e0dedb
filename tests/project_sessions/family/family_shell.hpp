#pragma once

// What the family commands' tests share: a project opened in a window of the
// shell, its family file, and the save dialog's answers.

#include <filesystem>
#include <string>

#include "common/poisoned_lock.hpp"
#include "framework/dialogs/dialog_options.hpp"
#include "project_sessions/project_shell.hpp"

namespace project_sessions_test {

inline constexpr const char* poisoned_text = "error: poisoned lock: another task failed inside";

inline std::string error(const std::string& text) { return "error: " + text; }

// Opens the project at `project` in `window`; its session as opened. Throws
// (failing the test) when it does not open.
SessionView open_project_in(ProjectShell& shell, const framework::Label& window, const std::filesystem::path& project);

// The session's family file, and its bytes ("absent" when there is none).
std::filesystem::path family_file_of(const SessionView& session);
std::string family_text_of(const SessionView& session);
void write_family_file(const SessionView& session, const std::string& bytes);

// The next save dialog answers this path, or is cancelled.
void answer_save_dialog(ProjectShell& shell, const std::filesystem::path& chosen);
void cancel_save_dialog(ProjectShell& shell);

// <folder>/<name of folder>.designspace, made as a file, with its folder.
std::filesystem::path make_saved_family(const std::filesystem::path& folder);

std::string window_title(ProjectShell& shell, const framework::Label& window);
std::vector<std::string> scripts_in(ProjectShell& shell, const framework::Label& webview);

// A child web view with `label` in the window, as a page the shell did not
// add (another editor, a cloud page).
void add_page(ProjectShell& shell, const framework::Label& window, const framework::Label& label);

using test_support::poison;

// The family-created script for a path with nothing to escape.
std::string created_script(const std::filesystem::path& designspace);

}  // namespace project_sessions_test
