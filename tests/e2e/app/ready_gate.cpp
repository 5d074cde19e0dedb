/*
 * Each signal sets its flag under the mutex and then checks both flags; printed_ makes READY come
 * out once, whichever signal arrives last.
 */
#include "ready_gate.hpp"

#include "output_lines.hpp"

namespace e2e_app {

void ReadyGate::loop_ready() {
  std::lock_guard lock(mutex_);
  loop_ready_ = true;
  print_if_ready();
}

void ReadyGate::launcher_loaded() {
  std::lock_guard lock(mutex_);
  launcher_loaded_ = true;
  print_if_ready();
}

void ReadyGate::print_if_ready() {
  if (printed_ || !loop_ready_ || !launcher_loaded_) return;
  printed_ = true;
  print_line("READY");
}

}  // namespace e2e_app
