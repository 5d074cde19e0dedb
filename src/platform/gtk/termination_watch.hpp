#pragma once

// The system's requests to end the program (SIGTERM, SIGINT, SIGHUP;
// support/process/termination_signals.hpp), reported on the UI thread while
// the loop runs; nothing of ours runs inside a signal handler.
//
// The program blocks them in every thread it starts (app::prepare_process,
// first thing in main), so that the web engine's processes, which inherit
// the block, do not end on a terminal's Ctrl+C sent to the whole group. A
// signal then takes one of two roads, and the watch listens on both: where
// some thread still takes it (the web engine's library starts a thread while
// it loads, before main), GLib's process-wide handler receives it there;
// where every thread blocks it, it waits for a signalfd the loop watches.
// Without the block (a program that skipped it) GLib's handler alone serves.

#include <functional>
#include <vector>

namespace platform::gtk {

class TerminationWatch {
 public:
  // UI thread. `on_request` runs there, once for each signal received.
  explicit TerminationWatch(std::function<void()> on_request);
  ~TerminationWatch();
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

 private:
  std::function<void()> on_request_;
  int signal_fd_ = -1;
  std::vector<unsigned> sources_;  // GLib source ids
};

}  // namespace platform::gtk
