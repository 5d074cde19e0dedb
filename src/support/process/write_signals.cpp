/*
 * Sets SIGPIPE and SIGXFSZ to be ignored process-wide, and adds them to a set so a child can have
 * them restored.
 */
#include "support/process/write_signals.hpp"

namespace support::process {

namespace {

constexpr int write_signals[] = {SIGPIPE, SIGXFSZ};

}  // namespace

void ignore_write_signals() {
  for (const int signal_number : write_signals) ::signal(signal_number, SIG_IGN);
}

void add_write_signals(sigset_t& signals) {
  for (const int signal_number : write_signals) sigaddset(&signals, signal_number);
}

}  // namespace support::process
