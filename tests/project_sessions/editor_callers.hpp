#pragma once

// For the tests of editor-side commands through the whole shell: a project
// opened in a window and the other pages that may call a command there.

#include <string>

#include "project_shell.hpp"

namespace project_sessions_test {

// Opens <projects>/<name> (an empty UFO folder) from the window's launcher
// page; its session as opened. Throws (failing the test) when it does not open.
SessionView open_project_in(ProjectShell& shell, const framework::Label& window, const std::string& name);

// Adds a child web view `label` to the window, as a cloud page or a stray
// page would be there.
void add_page(ProjectShell& shell, const framework::Label& window, const framework::Label& label);

// The callers a command of an editor refuses, given a window with an open
// project (`window`, whose editor is not among them) and a window without:
// that window's launcher page, a cloud page in another window, another
// child web view of the project's window, the other window's launcher page.
std::vector<framework::Label> refused_callers(ProjectShell& shell, const framework::Label& window,
                                              const framework::Label& window_without_project);

}  // namespace project_sessions_test
