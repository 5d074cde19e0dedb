#pragma once

// An editor page's requests under the editor scheme, as the web view sends
// them to the whole shell on the headless platform (the shell's gate and
// relay), and their answers waited for within a generous bound.

#include <future>
#include <string>

#include "framework/scheme.hpp"
#include "project_sessions/project_shell.hpp"

namespace project_sessions_test {

// GET vanto-editor://localhost<path> from `editor`; an answer with status 0
// when the platform refused to send it.
std::future<framework::SchemeResponse> editor_get(ProjectShell& shell, const framework::Label& editor,
                                                  const std::string& path);

// The status of the answer, or 0 when none came within a minute.
int status_of(std::future<framework::SchemeResponse>& pending);

}  // namespace project_sessions_test
