/*
 * Starts a private X server and window manager for a test and runs X tools against them. start()
 * checks that Xvfb, openbox and xdotool are on PATH, launches Xvfb with a pipe handed over as
 * descriptor 3 for -displayfd, and reads the display number from it. It then starts openbox and
 * polls xdotool until the desktop answers, allowing up to three starts within one shared deadline.
 * keep_window_manager starts openbox again after it exits, and the destructor stops openbox and
 * then the server.
 */
#include "x_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "environment.hpp"
#include "support/files/read_file.hpp"
#include "support/process/run.hpp"

namespace e2e {

namespace {

// Generous: a loaded machine runs many sessions at once.
constexpr auto server_start_limit = std::chrono::seconds(60);
// One deadline covers every openbox attempt together, not each one.
constexpr auto window_manager_start_limit = std::chrono::seconds(60);

// Xvfb writes its display number to this descriptor once it accepts clients.
support::Result<std::string> read_display_number(int fd) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + server_start_limit;
  // Reads one byte at a time until the newline; poll's 100 ms timeout lets the loop recheck the
  // deadline. End of file, when Xvfb exits without writing, ends the wait early with the failure.
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, 100) <= 0) continue;
    char c = 0;
    const ssize_t count = ::read(fd, &c, 1);
    if (count <= 0) break;
    // Example: "12\n" returns "12", which start() turns into ":12".
    if (c == '\n') return number;
    number.push_back(c);
  }
  return support::fail("Xvfb did not report a display within " + std::to_string(server_start_limit.count()) + " s");
}

}  // namespace

support::Result<std::unique_ptr<XSession>> XSession::start(const std::filesystem::path& home) {
  TRY_ASSIGN(auto xvfb, find_program("Xvfb"));
  TRY_ASSIGN(auto openbox, find_program("openbox"));
  TRY(find_program("xdotool"));

  int display_pipe[2] = {-1, -1};
  // O_CLOEXEC keeps the pipe out of every child; Xvfb gets the write end as descriptor 3 only
  // through handed_over.
  if (::pipe2(display_pipe, O_CLOEXEC) != 0) return support::fail("pipe failed");
  // Without key repeat ("-r"): on a loaded machine a key that xdotool
  // presses may be released only after the repeat delay, and a typed path
  // would gain letters.
  Launch server{xvfb,
                {"-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-r"},
                clean_environment("", home),
                false,
                false,
                home / "xvfb.log",
                {{display_pipe[1], 3}}};
  auto started = ProcessGroup::start(server);
  ::close(display_pipe[1]);
  if (!started) {
    ::close(display_pipe[0]);
    return support::fail(started.error());
  }
  auto number = read_display_number(display_pipe[0]);
  ::close(display_pipe[0]);
  if (!number) return support::fail(number.error());

  // From here a failure destroys the session, whose destructor stops the server and any openbox
  // started.
  std::unique_ptr<XSession> session(new XSession(std::move(*started), ":" + *number));
  session->home_ = home;
  session->openbox_ = openbox;
  TRY(session->start_window_manager());
  return session;
}

support::Status XSession::start_window_manager() {
  Launch manager{openbox_, {"--sm-disable"}, clean_environment(display_, home_), false, false, home_ / "openbox.log",
                 {}};
  // openbox manages the display once it answers for the current desktop. On a
  // loaded machine it now and then exits with nothing in its log; another
  // start then succeeds.
  constexpr int window_manager_attempts = 3;
  const auto deadline = std::chrono::steady_clock::now() + window_manager_start_limit;
  // Each pass's emplace destroys the previous ProcessGroup first, which kills its group and reaps
  // it.
  for (int attempt = 1;; ++attempt) {
    TRY_ASSIGN(auto window_manager, ProcessGroup::start(manager));
    window_manager_.emplace(std::move(window_manager));
    std::optional<int> exited;
    // get_desktop succeeding means openbox answers; it is retried every 100 ms while openbox still
    // runs and time remains.
    while (!run_tool("xdotool", {"get_desktop"})) {
      // A zero timeout only checks whether openbox has already exited.
      exited = window_manager_->wait_for_exit(std::chrono::milliseconds(0));
      if (exited) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        return support::fail("openbox did not start managing the display: " +
                             support::files::read_file(home_ / "openbox.log").value_or("(no log)"));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!exited) return support::ok();
    // The third exit fails with the exit status and the log, which O_TRUNC limits to that last
    // attempt.
    if (attempt == window_manager_attempts) {
      return support::fail("openbox exited with status " + std::to_string(*exited) + " " + std::to_string(attempt) +
                           " times: " + support::files::read_file(home_ / "openbox.log").value_or("(no log)"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

support::Status XSession::keep_window_manager() {
  // A running openbox is left alone; a missing or exited one gets a fresh start with a new 60 s
  // deadline.
  if (window_manager_ && !window_manager_->wait_for_exit(std::chrono::milliseconds(0))) return support::ok();
  return start_window_manager();
}

XSession::~XSession() {
  if (window_manager_) window_manager_->stop();
  server_.stop();
}

// Finds the tool on PATH on each call and runs it to completion with DISPLAY set to this session's
// display; a nonzero exit becomes a failure carrying its standard error.
support::Result<std::string> XSession::run_tool(const std::string& tool, const std::vector<std::string>& args) const {
  TRY_ASSIGN(auto program, find_program(tool));
  support::process::Command command{program,
                                    args,
                                    {{"DISPLAY", display_}},
                                    std::nullopt,
                                    support::process::Stdio::null,
                                    support::process::Stdio::piped,
                                    support::process::Stdio::piped};
  TRY_ASSIGN(auto output, support::process::run_to_completion(std::move(command)));
  if (output.status != 0) {
    return support::fail(tool + " exited with " + std::to_string(output.status) + ": " + output.stderr_bytes);
  }
  return output.stdout_bytes;
}

}  // namespace e2e
