#pragma once

// The command import_kind: before a font file is imported, the launcher page
// asks whether it becomes one UFO ("single") or a family ("family"). The
// shell reads no font file itself; it passes on the verdict of one
// inspection run of the local runtime (import_kind_run).
//
// Called for launcher pages only. In this order: local_runtime_path's
// error text is the answer when it fails (the executable's existence is not
// tested here: a missing one gives the start error of the run); the run goes
// to the blocking pool as one job and the task, holding no worker, awaits
// it. A job that did not complete answers its failure text; otherwise its
// answer, the kind as a JSON string or its error text. No shared state and no
// lock: inspections run beside open projects, updates and one another.

#include <string>

#include "framework/app.hpp"
#include "support/json.hpp"
#include "support/tasks/task.hpp"

namespace project_sessions {

support::tasks::Task<support::Result<support::Json>> import_kind(framework::App app, std::string source);

}  // namespace project_sessions
