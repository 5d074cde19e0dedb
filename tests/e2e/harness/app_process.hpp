#pragma once

// A run of vanto_e2e_app (or vanto_local_desktop) under a test's X session,
// with a home of its own. Its standard output is read as lines; its standard
// error goes to a file in the home, shown with the lines when a test fails.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "line_reader.hpp"
#include "process_group.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace e2e {

using namespace std::chrono_literals;

// A burst of programs starting at once on a loaded machine (each with its
// own X server and web processes) has been seen to need more than a minute.
inline constexpr auto ready_limit = 180s;
// The longest an answer, a page's report or a window is waited for. Under a
// load far past the cores a round of 8 MiB calls and a runtime start behind
// a typed-into dialog took more than 30 s; no test waits for something that
// must not come, so the limit costs a passing test nothing.
inline constexpr auto answer_limit = 120s;
// The longest a page waits in itself for something to happen before it
// answers: short of answer_limit, so that its answer still comes in time.
inline constexpr auto page_wait_limit = 100s;

struct AppLaunch {
  std::filesystem::path program;
  std::vector<std::string> args;
  std::string display;         // empty: DISPLAY unset
  std::filesystem::path home;  // created when missing; the same home twice is the same user
  // "NAME=value" added to the clean environment, in place of its own NAME.
  std::vector<std::string> environment = {};
  // Standard descriptors (0, 1, 2) the program starts without, as after
  // "2>&-" in a shell. With 0 or 1 closed there is no control channel.
  std::vector<int> closed = {};
  // The soft descriptor limit the program starts with, as a desktop session
  // gives it (started through prlimit(1)); none: the test's own.
  std::optional<unsigned long> soft_descriptor_limit = std::nullopt;
};

class AppProcess {
 public:
  static support::Result<std::unique_ptr<AppProcess>> start(const AppLaunch& launch);
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;
  // Ends the program and everything it started.
  ~AppProcess();

  // Until "READY" (the launcher page has loaded).
  bool wait_ready(std::chrono::milliseconds timeout = ready_limit);
  // Until an output line that is `line` as it is.
  bool wait_for_line(const std::string& line, std::chrono::milliseconds timeout = answer_limit);
  // Writes `line` and a line end to its standard input.
  support::Status send_line(const std::string& line);

  // A control command (see control_channel.hpp): its value, or its error.
  support::Result<support::Json> command(support::Json command, std::chrono::milliseconds timeout = answer_limit);

  // Runs `body` (the body of an async function) in the web view's page and
  // waits for its outcome, which the page reports through e2e_report:
  // {"test", "value"} or {"test", "error"} (an Error as its text, any other
  // thrown value as it is).
  support::Result<support::Json> run_in_page(const std::string& webview, const std::string& body,
                                             std::chrono::milliseconds timeout = answer_limit);

  // The first output line from `from` on that is a JSON object for which
  // `matches` holds.
  std::optional<support::Json> wait_for_json(const std::function<bool(const support::Json&)>& matches,
                                             std::chrono::milliseconds timeout = answer_limit, std::size_t from = 0);
  // The report of `webview`'s page that it has loaded, from line `from` on;
  // with `url`, a load of that address only.
  std::optional<support::Json> wait_for_loaded(const std::string& webview, std::size_t from,
                                               std::optional<std::string> url = std::nullopt,
                                               std::chrono::milliseconds timeout = answer_limit);
  // Polls the control channel until `window` has the focus; false when it
  // never got it.
  bool wait_until_focused(const std::string& window, std::chrono::milliseconds timeout = answer_limit);
  // Asks the control command `asked` again until its value is `expected`, for
  // what the program reaches in steps of its own. The last answer: the value,
  // or {"failed": error}.
  support::Json wait_for_value(const support::Json& asked, const support::Json& expected,
                               std::chrono::milliseconds timeout = answer_limit);
  std::vector<support::Json> json_lines() const;
  std::size_t line_count() const { return reader_->lines().size(); }

  std::optional<int> wait_exit(std::chrono::milliseconds timeout = answer_limit);
  // The program's process id, which is also its process group's.
  int pid() const { return group_.pid(); }

  // What it wrote to standard error so far.
  std::string error_output() const;
  // Polls until what it wrote to standard error is `expected`, for what the
  // program writes from threads of its own (an opened project's diagnostic
  // line). The last reading.
  std::string wait_for_error_output(const std::string& expected,
                                    std::chrono::milliseconds timeout = answer_limit) const;
  // Everything it wrote, for failure messages.
  std::string transcript() const;

 private:
  AppProcess(ProcessGroup group, std::filesystem::path stderr_file);

  ProcessGroup group_;
  std::unique_ptr<LineReader> reader_;
  std::filesystem::path stderr_file_;
  int next_id_ = 1;
};

}  // namespace e2e
