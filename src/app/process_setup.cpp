#include "app/process_setup.hpp"

#include "support/process/descriptor_limit.hpp"
#include "support/process/standard_streams.hpp"
#include "support/process/termination_signals.hpp"
#include "support/process/write_signals.hpp"

namespace app {

void prepare_process() {
  // Should even /dev/null not open, nothing is gained by stopping: the
  // program runs as it was started, and there is nowhere to say why.
  (void)support::process::open_closed_standard_streams();
  support::process::ignore_write_signals();
  // Before the block: a thread some library started before main keeps an
  // empty mask, and from here on a termination signal it takes is recorded
  // for the loop instead of ending the program. Without a descriptor for the
  // record the program could not open its window either; it goes on as far
  // as it gets.
  (void)support::process::catch_termination_signals();
  // Read by the platform's loop; the processes WebKit starts inherit the block.
  support::process::block_termination_signals();
  // Should the raise fail, the program runs under the limit it was given.
  (void)support::process::raise_descriptor_limit();
}

}  // namespace app
