/*
 * Reads standard input to its end, records how many bytes came and any read error, then exits or
 * keeps running as the stdin end-of-file behaviour says.
 */
#include "end_of_input.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "ending.hpp"

namespace stand_in {

namespace {

// Blocks the calling thread for good; the loop absorbs spurious wakeups.
[[noreturn]] void wait_forever() {
  std::mutex never;
  std::condition_variable woken;
  std::unique_lock lock(never);
  while (true) woken.wait(lock);
}

}  // namespace

void serve_until_end_of_input(const StdinEofBehaviour& behaviour, const Recorder& recorder) {
  std::array<char, 4096> buffer{};
  long long received = 0;
  std::string error;
  while (true) {
    const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) error = std::strerror(errno);
    // A read error ends the loop just as end of input does, with its text kept for the record.
    if (count <= 0) break;
    received += count;
  }
  Json fields{{"bytes", received}};
  if (!error.empty()) fields["read_error"] = error;
  recorder.record("stdin_eof", fields);

  switch (behaviour.action) {
    case StdinEofBehaviour::Action::exit:
      end_run(recorder, 0, "stdin_eof");
    case StdinEofBehaviour::Action::exit_after:
      std::this_thread::sleep_for(behaviour.after);
      end_run(recorder, 0, "stdin_eof");
    case StdinEofBehaviour::Action::ignore:
      wait_forever();
  }
  // Reached only if the action holds a value outside the three enumerators.
  wait_forever();
}

}  // namespace stand_in
