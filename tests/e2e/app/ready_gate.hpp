#pragma once

// Prints "READY" once, when both the loop has reported ready and the
// launcher's page has finished loading (it reports through e2e_report).

#include <mutex>

namespace e2e_app {

class ReadyGate {
 public:
  void loop_ready();
  void launcher_loaded();

 private:
  void print_if_ready();

  std::mutex mutex_;
  bool loop_ready_ = false;
  bool launcher_loaded_ = false;
  bool printed_ = false;
};

}  // namespace e2e_app
