#pragma once

// The numbers behind the labels "launcher-<n>" and "editor-<n>": two
// independent process-wide counters, each starting at 1 in every run. Taking
// a label uses its number up, whatever happens next, so no label is handed
// out twice in a run. Safe to call from any thread.

#include "framework/labels.hpp"

namespace project_windows {

// "launcher-<n>" for the next further launcher window.
framework::Label next_launcher_label();

// "editor-<n>" for the next editor web view of a local project.
framework::Label next_editor_label();

}  // namespace project_windows
