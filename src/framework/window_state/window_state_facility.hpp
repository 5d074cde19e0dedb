#pragma once

// Remembers each window's size, position and maximized state by label in
// ".window-state.json" in the per-user configuration folder: written when
// the program exits, and before it ends without its exit event (an update's
// installer taking over), a failed write ignored; applied when a window with
// a saved label is created. A maximized window is kept with the size and
// position it returns to when restored (the platform's geometry), so that
// it returns there on the next start too.
// The file is read only when it is a regular file of at most
// window_state_file_limit bytes; anything else in its place (a FIFO, a
// device, a folder, a larger file, a broken document) starts the program as
// with no saved state.

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "framework/facility.hpp"
#include "framework/geometry.hpp"

namespace framework {

inline constexpr const char* window_state_file_name = ".window-state.json";
// Far more than any number of windows needs.
inline constexpr std::size_t window_state_file_limit = 1024 * 1024;

class WindowStateFacility final : public Facility {
 public:
  std::string name() const override { return "window-state"; }
  Status setup(App& app) override;
  void on_event(App& app, RunEvent& event) override;
  void on_window_creating(App& app, WindowOptions& options) override;

  // BLOCKING. Writes the file now, with what the exit would write: for a
  // program that is about to end without its exit event. The windows are
  // read on the UI thread, which a caller elsewhere waits for; the file is
  // written on the calling thread.
  void save_now(const App& app);

 private:
  void remember(const App& app, const Label& window);
  // On the UI thread.
  void remember_windows(const App& app);
  void write_file();

  std::mutex mutex_;
  std::optional<std::filesystem::path> file_;
  std::map<Label, WindowGeometry> states_;
};

// BLOCKING. The window-state facility's save_now, when the application has
// that facility; nothing otherwise.
void save_window_states(const App& app);

// The file's content: one member per window label.
std::string window_states_to_json(const std::map<Label, WindowGeometry>& states);
// Entries that do not read as a window state are skipped; a broken file reads as empty.
std::map<Label, WindowGeometry> window_states_from_json(const std::string& text);

}  // namespace framework
