#pragma once

// The system's requests to end the program (SIGTERM, SIGINT, SIGHUP;
// support/process/termination_signals.hpp), reported on the UI thread while
// the loop runs, those that came before it ran included. Inside a signal
// handler only the record's one write runs; everything else runs here.
//
// The program catches the signals and blocks them in every thread it starts
// (app::prepare_process, first thing in main), so that the web engine's
// processes, which inherit the block, do not end on a terminal's Ctrl+C sent
// to the whole group. A signal then takes one of two roads, and the watch
// reads both: where some thread still takes it (the web engine's library
// starts a thread while it loads, before main), the program's handler
// records it (termination_record_fd); where every thread blocks it, it
// waits on the process or the thread for a signalfd. Both are read from the
// loop's first round on, so a signal that came between the set-up and the
// loop is acted on then, once: after the loop's ready report, which goes
// before everything else the loop dispatches, so the application is ready
// when it takes its exit road. A process that skipped the set-up keeps the
// signals' default actions, except for those that wait on a blocking thread.

#include <functional>
#include <vector>

namespace platform::gtk {

class TerminationWatch {
 public:
  // UI thread. `on_request` runs there, at least once after signals come:
  // once for each read of the record that finds it holding some, and once
  // for each signal the signalfd gives.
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
