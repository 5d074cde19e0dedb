#pragma once

// The whole picker, as one piece of blocking work: the question, its picker,
// and, when the picked folder holds several Designspace files, a second
// picker opened in that folder. Call it from the blocking pool.

#include "framework/app.hpp"
#include "project_picker/picked_path.hpp"

namespace project_picker {

// The project to open, none when the user cancelled at any stage, or the
// error that refused the pick. What the user picks in the second picker is
// answered as it is, even a file that is not one of those found.
support::Result<PickedPath> pick_project_blocking(const framework::App& app);

}  // namespace project_picker
