#include "ending.hpp"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "bytes.hpp"

namespace stand_in {

void end_run(const Recorder& recorder, int code, std::string_view reason) {
  // Locked and never released: whoever comes second waits here until the
  // first caller's _Exit takes the whole process down.
  static std::mutex ending;
  ending.lock();
  recorder.record("exit", Json{{"code", code}, {"reason", std::string(reason)}});
  std::_Exit(code);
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
