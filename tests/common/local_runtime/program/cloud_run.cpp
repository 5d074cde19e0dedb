#include "cloud_run.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "bytes.hpp"
#include "ending.hpp"

namespace stand_in {

namespace {

// The number of runs of this key before this one, counted in the control
// folder; 0 without one.
std::size_t take_turn_number(const std::string& key) {
  const char* control = std::getenv("VANTO_TEST_RUNTIME_CONTROL");
  if (control == nullptr || *control == '\0') return 0;
  const std::string counter = std::string(control) + "/" + key + ".turn";
  const int fd = ::open(counter.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 0;
  char digits[32] = {};
  const ssize_t length = ::pread(fd, digits, sizeof(digits) - 1, 0);
  const std::size_t taken = length > 0 ? std::strtoull(digits, nullptr, 10) : 0;
  const std::string next = std::to_string(taken + 1);
  (void)::ftruncate(fd, 0);
  (void)::pwrite(fd, next.data(), next.size(), 0);
  ::close(fd);  // also lets the lock go
  return taken;
}

void wait_for_file(const std::filesystem::path& file) {
  std::error_code absent;
  while (!std::filesystem::exists(file, absent)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

void run_cloud(const Arguments& arguments, const Behaviour& behaviour, const Recorder& recorder) {
  const auto mode = cloud_mode(arguments);
  if (!mode)
    refuse(recorder, "bad_arguments", "a cloud run takes exactly --cloud-login or --cloud-refresh", exit_bad_arguments);

  const std::size_t number = take_turn_number(*mode);
  const CloudTurn turn =
      behaviour.turns.empty() ? CloudTurn{} : behaviour.turns[std::min(number, behaviour.turns.size() - 1)];
  recorder.record("turn", {{"index", number}});
  if (turn.keep_pipes) {
    const pid_t keeper = ::fork();
    if (keeper == 0) {
      // Holds the inherited output streams, as a browser a sign-in opened would.
      std::this_thread::sleep_for(*turn.keep_pipes);
      ::_exit(0);
    }
    recorder.record("keeper", {{"keeper_pid", static_cast<int>(keeper)}});
  }
  if (turn.browser) {
    const pid_t browser = ::fork();
    if (browser == 0) {
      // Stays in the run's process group but lets go of its streams, as a
      // browser a sign-in started where none was running does.
      const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
      if (null < 0) ::_exit(1);
      for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::dup2(null, stream) < 0) ::_exit(1);
      }
      std::this_thread::sleep_for(*turn.browser);
      ::_exit(0);
    }
    recorder.record("browser", {{"browser_pid", static_cast<int>(browser)}});
  }
  std::this_thread::sleep_for(turn.delay);
  if (turn.hold_until) wait_for_file(*turn.hold_until);

  write_all(STDOUT_FILENO, turn.stdout_bytes);
  write_all(STDERR_FILENO, turn.stderr_bytes);
  if (turn.signal) end_run_by_signal(recorder, *turn.signal, "turn");
  end_run(recorder, turn.exit_code, "turn");
}

}  // namespace stand_in
