#pragma once

// The outcome of a stage of the picker, and what the file dialogs of both
// stages share.

#include <filesystem>
#include <optional>

#include "framework/dialogs/dialog_options.hpp"
#include "support/result.hpp"

namespace project_picker {

// A path as the dialog gave it (bytes, not necessarily UTF-8), or none when
// the user cancelled.
using PickedPath = std::optional<std::filesystem::path>;

// Only files with the extension "designspace".
framework::dialogs::FileFilter designspace_filter();

// A file dialog's answer as a stage's outcome: its error, none when
// cancelled, or the chosen location as a path ("URL is not a valid path"
// for an address that names no local file).
support::Result<PickedPath> picked_path(framework::dialogs::FileAnswer answer);

}  // namespace project_picker
