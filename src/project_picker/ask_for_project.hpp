#pragma once

// The first stage of the picker: a question whether to open a folder or a
// Designspace file, then the picker it asks for. Blocks until the user has
// answered: call it from the blocking pool.

#include "framework/app.hpp"
#include "project_picker/picked_path.hpp"

namespace project_picker {

inline constexpr const char* choose_folder_button = "Choose Folder";
inline constexpr const char* choose_designspace_button = "Choose Designspace";
inline constexpr const char* cancel_button = "Cancel";

// The picked folder or Designspace file; none when the user cancelled the
// question (or closed it) or the picker. No dialog has a parent, so every
// launcher window stays usable meanwhile.
support::Result<PickedPath> ask_for_project(const framework::App& app);

}  // namespace project_picker
