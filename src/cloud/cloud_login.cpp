#include "cloud/cloud_login.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "support/process/command.hpp"
#include "support/process/run.hpp"
#include "support/text/utf8.hpp"
#include "support/text/whitespace.hpp"

namespace cloud {

namespace {

constexpr std::size_t credential_length = 64;

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string trimmed_text(std::string_view bytes) {
  const std::string text = support::text::decode_lossy(bytes);
  return std::string(support::text::trim_whitespace(text));
}

// What the page shows of a failed run: its own words when it wrote any,
// else how it ended.
std::string failure_text(const support::process::Output& output) {
  std::string text = trimmed_text(output.stderr_bytes);
  if (!text.empty()) return text;
  if (output.signal) return "The sign-in was stopped by signal " + std::to_string(*output.signal) + ".";
  return "The sign-in ended with exit code " + std::to_string(output.status) + ".";
}

std::string counted(long long count, const char* unit) {
  return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

}  // namespace

std::string timed_out_text(std::chrono::milliseconds time_limit) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  std::string limit;
  if (time_limit.count() > 0 && time_limit % minutes(1) == time_limit.zero()) {
    limit = counted(std::chrono::duration_cast<minutes>(time_limit).count(), "minute");
  } else if (time_limit.count() > 0 && time_limit % seconds(1) == time_limit.zero()) {
    limit = counted(std::chrono::duration_cast<seconds>(time_limit).count(), "second");
  } else {
    limit = counted(time_limit.count(), "millisecond");
  }
  return "The sign-in did not finish within " + limit + ".";
}

support::Result<std::string> cloud_login_blocking(const std::filesystem::path& runtime, AuthorizationMode mode,
                                                  std::chrono::milliseconds time_limit,
                                                  std::shared_ptr<support::process::ChildSet> runs) {
  support::process::Command command;
  command.program = runtime;
  command.args = {mode == AuthorizationMode::sign_in ? "--cloud-login" : "--cloud-refresh"};
  command.stdin_mode = support::process::Stdio::null;
  // The kernel sends the tie's SIGKILL when the thread that forked the run
  // ends, not the process. That thread is this one, and run_to_completion
  // keeps it here until the run has been reaped (at the latest at the
  // limit), so it cannot end while the run goes on: the tie fires only when
  // the whole program ends first, by std::exit, SIGTERM or SIGKILL. The tie,
  // the orderly exit through `runs` and the time limit all end the run
  // alone, and the wait stops at its end: a browser it started, in its
  // process group and perhaps holding its output streams, is the user's.
  command.die_with_starting_thread = true;
  command.ended_with = std::move(runs);
  TRY_ASSIGN(const support::process::Output output,
             support::process::run_to_completion(
                 std::move(command), {}, {.stdout_bytes = login_output_limit, .stderr_bytes = login_output_limit},
                 support::process::ReadUntil::child_exit, time_limit));

  if (output.timed_out) return support::fail(timed_out_text(time_limit));
  if (output.status != 0) return support::fail(failure_text(output));
  if (output.stdout_cut) return support::fail(invalid_authorization_text);
  std::string credential = trimmed_text(output.stdout_bytes);
  if (mode == AuthorizationMode::refresh && credential.empty()) return credential;
  if (credential.size() != credential_length || !std::ranges::all_of(credential, is_hex_digit))
    return support::fail(invalid_authorization_text);
  return credential;
}

support::tasks::Task<support::Result<std::string>> request_cloud_authorization(
    support::tasks::Runtime& runtime, std::filesystem::path runtime_path, AuthorizationMode mode,
    std::chrono::milliseconds time_limit, std::shared_ptr<support::process::ChildSet> runs) {
  auto run = [runtime_path = std::move(runtime_path), mode, time_limit, runs = std::move(runs)]() mutable {
    return cloud_login_blocking(runtime_path, mode, time_limit, std::move(runs));
  };
  co_return co_await runtime.run_blocking(std::move(run));
}

}  // namespace cloud
