#pragma once

// The GTK platform for a program's main: initialises GTK on the calling
// thread, which becomes the UI thread.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "framework/platform.hpp"

namespace platform::gtk {

// Fails when GTK cannot start, e.g. without a display to connect to.
// `data_dir`: where web views keep their data (the application's data
// folder); `default_icon_png`: the windows' icon, empty for the toolkit's.
framework::Result<std::unique_ptr<framework::Platform>> make_platform(
    const std::optional<std::filesystem::path>& data_dir, std::string default_icon_png);

}  // namespace platform::gtk
