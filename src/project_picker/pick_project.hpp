#pragma once

// The command pick_project: lets the user of a launcher window choose a
// local project (a UFO folder, a Designspace file, or a family folder
// holding Designspace files). It only chooses; it opens nothing.

#include "framework/app.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace project_picker {

// The chosen path's text exactly as a JSON string; null when the user
// cancelled. Called for launcher pages only. The dialogs wait on the blocking pool, holding no worker, and
// nothing is shared between calls: two pickers may be open at once.
support::tasks::Task<support::Result<support::Json>> pick_project(framework::App app);

}  // namespace project_picker
