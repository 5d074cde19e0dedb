#include "ending.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "bytes.hpp"

namespace stand_in {

namespace {

// Locked and never released: whoever comes second waits here until the
// first caller takes the whole process down.
std::mutex& ending_lock() {
  static std::mutex ending;
  return ending;
}

}  // namespace

void end_run(const Recorder& recorder, int code, std::string_view reason) {
  ending_lock().lock();
  recorder.record("exit", Json{{"code", code}, {"reason", std::string(reason)}});
  std::_Exit(code);
}

void end_run_by_signal(const Recorder& recorder, int signal_number, std::string_view reason) {
  ending_lock().lock();
  recorder.record("exit", Json{{"signal", signal_number}, {"reason", std::string(reason)}});
  std::signal(signal_number, SIG_DFL);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  // Unblocked on this thread, the signal is taken here before raise returns.
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal_number);
  write_all(STDERR_FILENO, "test_local_runtime: the signal did not end the run\n");
  std::_Exit(exit_failed);
}

void start_lifetime_limit(const Recorder& recorder, std::chrono::milliseconds lifetime) {
  std::thread([&recorder, lifetime] {
    std::this_thread::sleep_for(lifetime);
    end_run(recorder, exit_lifetime, "max_lifetime_ms");
  }).detach();
}

void refuse(const Recorder& recorder, std::string_view event, std::string_view reason, int code) {
  write_all(STDERR_FILENO, "test_local_runtime: " + std::string(event) + ": " + std::string(reason) + "\n");
  recorder.record(event, Json{{"reason", std::string(reason)}});
  end_run(recorder, code, event);
}

}  // namespace stand_in
