#pragma once

// The title of a launcher window while it shows a project:
// "<file name> — <product name>", an em dash (U+2014) between single spaces.
//
// The file name is the path's last component, extension included. Trailing
// "/" and "." components are not names ("/x/Sans.ufo/" and "/x/Sans.ufo/."
// give "Sans.ufo"); a path left without a name (empty, "/", ".") or ending
// in ".." gives the empty text, so the title begins with the space. Bytes
// that are not UTF-8 become U+FFFD. A backslash is an ordinary byte of a
// Linux file name: "C:\Fonts\Sans.ufo" is one relative name, and the title
// shows all of it. The product name is the configured one, "vanto.app" when
// none is configured, taken as it is ("vanto" stays "vanto").
//
// Never fails; reads only the configuration, so any thread may call it.

#include <filesystem>
#include <string>

#include "framework/app.hpp"

namespace project_windows {

std::string project_window_title(const framework::App& app, const std::filesystem::path& project);

}  // namespace project_windows
