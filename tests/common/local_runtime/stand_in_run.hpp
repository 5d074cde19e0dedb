#pragma once

// The stand-in as its own tests start it: directly, as a child process with
// its standard streams piped, in a control folder and (for project runs) a
// workspace folder of the test's.

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/local_runtime/runtime_control.hpp"
#include "support/process/child.hpp"
#include "support/process/pipe.hpp"

namespace stand_in_test {

using test_support::local_runtime::Json;
using test_support::local_runtime::RecordFilter;
using test_support::local_runtime::RuntimeControl;

// Long enough for a loaded machine; only ever a bound, never a measure.
inline constexpr std::chrono::seconds patience{30};

// `options`, then "--project" `project` "--port" "0" "--parent-stdin".
std::vector<std::string> project_arguments(const std::string& project, std::vector<std::string> options = {});

struct RunSetting {
  std::vector<std::string> arguments;
  // VANTO_FAMILY_DESTINATION, when given.
  std::optional<std::filesystem::path> family_file;
  // Standard input from /dev/null instead of a pipe, as inspection runs get it.
  bool null_input = false;
  // Started without VANTO_TEST_RUNTIME_CONTROL, as someone trying it by hand.
  bool without_control = false;
};

class StandInRun {
 public:
  StandInRun(const RuntimeControl& control, RunSetting setting);
  // Kills the run if it is still going, and reaps it.
  ~StandInRun();
  StandInRun(const StandInRun&) = delete;
  StandInRun& operator=(const StandInRun&) = delete;

  bool started() const { return child_.has_value(); }
  int pid() const { return child_ ? child_->pid() : -1; }

  // BLOCKING: standard output up to and including its first line feed, or
  // all of it when the output ends first.
  std::string first_line();
  // BLOCKING: standard output from where reading stopped to its end.
  std::string rest_of_output();
  // BLOCKING: all of standard error, once the run has closed it (ended).
  std::string errors();

  void write_input(std::string_view bytes);
  void close_input();

  // The exit status once the run has ended; none (and a failure) when it
  // has not within patience.
  std::optional<int> exit_status();
  void kill();

 private:
  std::optional<support::process::Child> child_;
  std::optional<support::process::WritePipe> input_;
  std::optional<support::process::ReadPipe> output_;
  std::future<std::string> errors_;
};

// GET of `path` on the announced address's port; the status, or -1 when no
// answer came.
struct Answer {
  int status = -1;
  std::string content_type;
  std::string body;
};
Answer get(int port, const std::string& path);

// The port of an announced "http://127.0.0.1:<port>/" address; none if the
// address is not of that form.
std::optional<int> port_of(const std::string& url);

}  // namespace stand_in_test
