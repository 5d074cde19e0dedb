#include "project_windows/label_counters.hpp"

#include <atomic>
#include <cstdint>
#include <string>

namespace project_windows {

namespace {

// The only mutable state of the shell that lives outside the application's
// shared state: labels must stay unique for the whole process, across every
// application it builds. fetch_add hands concurrent callers distinct numbers.
std::atomic<std::uint64_t> launcher_counter{1};
std::atomic<std::uint64_t> editor_counter{1};

}  // namespace

framework::Label next_launcher_label() { return "launcher-" + std::to_string(launcher_counter.fetch_add(1)); }

framework::Label next_editor_label() { return "editor-" + std::to_string(editor_counter.fetch_add(1)); }

}  // namespace project_windows
