/*
 * Remembers each window's position, size and maximised state in a JSON file in the app's config
 * folder, so windows reopen where they were. setup loads the file, and on_window_creating puts a
 * saved geometry into the options of a window being created. Window events and the exit event
 * refresh states_, and write_file replaces the file. save_now writes the states for code that ends
 * the program without an exit event. states_ and file_ are guarded by mutex_, since save_now hands
 * the reading of geometry to the UI thread through run_on_ui.
 */
#include "framework/window_state/window_state_facility.hpp"

#include <system_error>

#include "framework/app.hpp"
#include "framework/platform.hpp"
#include "support/files/atomic_save.hpp"
#include "support/files/read_file.hpp"
#include "support/json.hpp"

namespace framework {

// Each label maps to one object, e.g.
// {"main":{"x":10,"y":20,"width":800,"height":600,"maximized":false}}.
std::string window_states_to_json(const std::map<Label, WindowGeometry>& states) {
  support::Json document = support::Json::object();
  for (const auto& [label, state] : states) {
    document[label] = {{"x", state.x},
                       {"y", state.y},
                       {"width", state.width},
                       {"height", state.height},
                       {"maximized", state.maximized}};
  }
  return support::dump_json(document);
}

std::map<Label, WindowGeometry> window_states_from_json(const std::string& text) {
  std::map<Label, WindowGeometry> states;
  auto document = support::parse_json(text);
  // Unparsable text, or a document that is not an object, gives an empty map, and windows open as
  // configured.
  if (!document || !document->is_object()) return states;
  for (const auto& [label, entry] : document->items()) {
    try {
      // A missing member, or one of the wrong JSON type, throws, and only that entry is dropped;
      // the other entries are kept.
      states[label] = WindowGeometry{entry.at("x").get<std::int32_t>(), entry.at("y").get<std::int32_t>(),
                                     entry.at("width").get<std::uint32_t>(), entry.at("height").get<std::uint32_t>(),
                                     entry.at("maximized").get<bool>()};
    } catch (const support::Json::exception&) {
      // Not a window state: skipped.
    }
  }
  return states;
}

Status WindowStateFacility::setup(App& app) {
  auto folder = app.config_dir();
  std::lock_guard lock(mutex_);
  if (!folder) return support::ok();  // nowhere to keep states: windows open as configured
  file_ = *folder / window_state_file_name;
  // A file that cannot be read or exceeds window_state_file_limit leaves states_ empty.
  if (auto text = support::files::read_regular_file(*file_, window_state_file_limit)) {
    states_ = window_states_from_json(*text);
  }
  return support::ok();
}

void WindowStateFacility::on_window_creating(App&, WindowOptions& options) {
  std::lock_guard lock(mutex_);
  auto saved = states_.find(options.label);
  if (saved != states_.end()) options.restore = saved->second;
}

void WindowStateFacility::remember(const App& app, const Label& window) {
  // The platform is asked before the lock is taken, so mutex_ is never held during that call.
  auto geometry = app.platform().geometry(window);
  if (!geometry) return;
  std::lock_guard lock(mutex_);
  states_[window] = *geometry;
}

void WindowStateFacility::remember_windows(const App& app) {
  for (const auto& window : app.windows()) remember(app, window.label());
}

void WindowStateFacility::write_file() {
  std::lock_guard lock(mutex_);
  if (!file_) return;
  std::error_code ignored;
  // A directory that cannot be created is ignored here; the save below then reports a failure that
  // is discarded, and the states stay only in memory.
  std::filesystem::create_directories(file_->parent_path(), ignored);
  (void)support::files::save_replacing(file_->parent_path(), *file_, window_states_to_json(states_), {});
}

void WindowStateFacility::save_now(const App& app) {
  // With the loop already gone the states remembered so far are written.
  (void)app.run_on_ui([this, &app] { remember_windows(app); });
  write_file();
}

void save_window_states(const App& app) {
  // An app without a WindowStateFacility has nothing to save, and this does nothing.
  if (auto* facility = app.facility<WindowStateFacility>()) facility->save_now(app);
}

void WindowStateFacility::on_event(App& app, RunEvent& event) {
  switch (event.kind()) {
    case RunEvent::Kind::window_event:
      // A window's geometry is read while it still exists: on each change and
      // when it is asked to close.
      if (event.window_kind() == WindowEventKind::other || event.window_kind() == WindowEventKind::close_requested) {
        // A geometry that the platform cannot give leaves the earlier remembered state in place.
        remember(app, event.label());
      }
      break;
    case RunEvent::Kind::exit:
      // Every open window is read once more before the file is written, so the file holds the
      // latest geometry of each open window.
      remember_windows(app);
      write_file();
      break;
    default:
      break;
  }
}

}  // namespace framework
