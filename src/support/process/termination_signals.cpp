#include "support/process/termination_signals.hpp"

#include <initializer_list>

namespace support::process {

sigset_t termination_signal_set() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal_number);
  return signals;
}

void block_termination_signals() {
  const sigset_t signals = termination_signal_set();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

}  // namespace support::process
