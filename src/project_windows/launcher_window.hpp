#pragma once

// Further launcher windows. A new one copies the first window the
// configuration declares, is labelled "launcher-<n>", titled with the product
// name ("vanto.app" when none is configured), shows the embedded launcher
// page, takes the size and maximized state of the window the user is working
// in, and hands its page a start object (start_script.hpp). It is then brought
// to the front with the focus.
//
// Call it from a task, never on the UI thread: each window query and the
// build are carried to the UI thread, and the caller waits for each answer.
// It takes no lock of its own; callers hold none while they call it.

#include <filesystem>
#include <optional>
#include <string>

#include "framework/app.hpp"
#include "support/result.hpp"

namespace project_windows {

// The action goes into the start object unchanged (callers check it).
// Errors: "path contains invalid UTF-8 characters" (no window); the
// framework's text when the window cannot be built (no window) or cannot be
// given the focus (the window stays open). Every call uses up a launcher
// number, also one that fails.
support::Status open_launcher_window(const framework::App& app, std::optional<std::string> action,
                                     std::optional<std::filesystem::path> project);

}  // namespace project_windows
