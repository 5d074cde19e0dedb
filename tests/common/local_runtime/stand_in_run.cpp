#include "stand_in_run.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <regex>
#include <thread>

#include "common/local_runtime/runtime_folders.hpp"
#include "support/process/spawn.hpp"

namespace stand_in_test {

namespace {

// Reads in 64 KiB chunks until end of file or a failed read, and in either case returns what it
// has read so far.
std::string read_to_end(support::process::ReadPipe& pipe) {
  std::string bytes;
  std::array<char, 64 * 1024> buffer{};
  while (true) {
    auto count = pipe.read(buffer);
    if (!count || *count == 0) return bytes;
    bytes.append(buffer.data(), *count);
  }
}

}  // namespace

std::vector<std::string> project_arguments(const std::string& project, std::vector<std::string> options) {
  // These are appended after the caller's options. For example, the project "/w/Book.ufo" with no
  // options gives --project /w/Book.ufo --port 0 --parent-stdin.
  for (const char* tail : {"--project", project.c_str(), "--port", "0", "--parent-stdin"}) options.emplace_back(tail);
  return options;
}

StandInRun::StandInRun(const RuntimeControl& control, RunSetting setting) {
  support::process::Command command;
  command.program = test_support::local_runtime::stand_in_program();
  command.args = std::move(setting.arguments);
  // without_control leaves the variable out, for a run that must find no control folder.
  if (!setting.without_control) command.extra_env.push_back(control.environment());
  if (setting.family_file) command.extra_env.emplace_back("VANTO_FAMILY_DESTINATION", setting.family_file->string());
  // With null input there is no pipe for write_input to use.
  command.stdin_mode = setting.null_input ? support::process::Stdio::null : support::process::Stdio::piped;
  command.stdout_mode = support::process::Stdio::piped;
  command.stderr_mode = support::process::Stdio::piped;
  auto child = support::process::spawn(command);
  // On failure child_ stays empty, and the other methods then do nothing or return empty values.
  if (!child) {
    ADD_FAILURE() << "the stand-in did not start: " << child.error();
    return;
  }
  child_ = std::move(*child);
  input_ = child_->take_stdin();
  output_ = child_->take_stdout();
  errors_ = std::async(std::launch::async,
                       [errors = std::move(*child_->take_stderr())]() mutable { return read_to_end(errors); });
}

StandInRun::~StandInRun() {
  if (!child_) return;
  // Input is closed first, so a run waiting for the end of its input can exit by itself. try_wait
  // does not wait, so only a run still running at that instant is killed.
  input_.reset();
  auto status = child_->try_wait();
  if (status && !*status) {
    child_->kill();
    child_->wait();
  }
}

std::string StandInRun::first_line() {
  std::string line;
  char byte = 0;
  // Reads one byte at a time so that nothing after the line feed is taken from the pipe, leaving
  // it for rest_of_output. The line keeps its line feed; at end of file the partial line is
  // returned.
  while (output_) {
    auto count = output_->read({&byte, 1});
    if (!count || *count == 0) break;
    line += byte;
    if (byte == '\n') break;
  }
  return line;
}

std::string StandInRun::rest_of_output() { return output_ ? read_to_end(*output_) : std::string(); }

// get() blocks until standard error closes and can be called once; a second call finds the future
// invalid and returns an empty string.
std::string StandInRun::errors() { return errors_.valid() ? errors_.get() : std::string(); }

void StandInRun::write_input(std::string_view bytes) {
  ASSERT_TRUE(input_) << "the run's input is not a pipe";
  auto written = input_->write_all(bytes);
  EXPECT_TRUE(written) << written.error();
}

// Resetting closes the write end, which the child sees as the end of its input.
void StandInRun::close_input() { input_.reset(); }

std::optional<int> StandInRun::exit_status() {
  if (!child_) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    auto status = child_->try_wait();
    if (!status) {
      ADD_FAILURE() << "try_wait failed: " << status.error();
      return std::nullopt;
    }
    // The outer optional is try_wait's success, the inner one is whether the child has exited, and
    // **status is the exit code.
    if (*status) return **status;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << "the stand-in did not end within " << patience.count() << " s";
  return std::nullopt;
}

void StandInRun::kill() {
  if (!child_) return;
  child_->kill();
  child_->wait();
}

// Each call opens a new connection, and any transport failure gives a default Answer.
Answer get(int port, const std::string& path) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(patience);
  client.set_read_timeout(patience);
  auto result = client.Get(path);
  if (!result) return {};
  return {result->status, result->get_header_value("Content-Type"), result->body};
}

std::optional<int> port_of(const std::string& url) {
  static const std::regex address(R"(http://127\.0\.0\.1:([0-9]{1,5})/)");
  std::smatch match;
  if (!std::regex_match(url, match, address)) return std::nullopt;
  return std::stoi(match[1]);
}

}  // namespace stand_in_test
