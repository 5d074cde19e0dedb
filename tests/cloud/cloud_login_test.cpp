// cloud_login_blocking against the stand-in runtime's cloud runs: what counts as
// a credential in each mode, the texts of the failures, and the end of a run
// that outlasts its time limit.

#include "cloud/cloud_login.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cloud/cloud_run_limits.hpp"
#include "common/local_runtime/runtime_control.hpp"
#include "common/local_runtime/runtime_folders.hpp"
#include "common/process_watch.hpp"
#include "common/scoped_environment.hpp"
#include "support/process/child_set.hpp"

namespace cloud_test {
namespace {

using cloud::AuthorizationMode;
using test_support::local_runtime::Json;

// Sixty-four hexadecimal digits in both cases, the shape a credential must have.
const std::string hex64 = "0123456789abcdefABCDEF0123456789abcdef0123456789abcdef0123456789";

// One run: the runtime's single turn, the mode, and either the expected credential or the exact
// error text.
struct LoginCase {
  const char* name;
  Json turn;
  AuthorizationMode mode;
  bool credential;       // the answer is a value, not an error
  std::string expected;  // the value or the error text
};

class CloudLoginTest : public ::testing::TestWithParam<LoginCase> {
 protected:
  void SetUp() override {
    // ScopedEnvironment sets the runtime's control variable for this test only, so every run
    // started here reads this test's folder.
    const auto [name, folder] = control_.environment();
    environment_.set(name, folder);
  }

  // Gives the runtime one turn under the key the mode's run uses, then runs it with the mode's
  // default limit and no set of runs.
  support::Result<std::string> run(const Json& turn, AuthorizationMode mode) {
    const std::string key = mode == AuthorizationMode::sign_in ? "cloud-login" : "cloud-refresh";
    control_.behave(key, {{"turns", Json::array({turn})}});
    return cloud::cloud_login_blocking(test_support::local_runtime::stand_in_program(), mode, limit_of(mode), nullptr);
  }

  static std::chrono::milliseconds limit_of(AuthorizationMode mode) {
    const cloud::CloudRunLimits limits;
    return mode == AuthorizationMode::sign_in ? limits.sign_in : limits.refresh;
  }

  test_support::local_runtime::RuntimeControl control_;
  test_support::ScopedEnvironment environment_;
};

TEST_P(CloudLoginTest, Answers) {
  const LoginCase& c = GetParam();
  const auto answer = run(c.turn, c.mode);
  // Compared without printing a credential, and the error texts never hold one.
  if (c.credential) {
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_TRUE(*answer == c.expected) << "another credential than the runtime printed";
  } else {
    ASSERT_FALSE(answer) << "a credential where none should be";
    EXPECT_EQ(answer.error(), c.expected);
  }
}

// The credential is trimmed of surrounding white space, carriage return included, but never
// changed inside. Exactly 64 hex digits pass, and an empty answer is a value only when refreshing.
// A failed run prefers its trimmed standard error, even over a credential on standard output.
// Without it, the text names the exit code, and 137 stays an exit code rather than a signal. A
// killed run names its signal unless it wrote why.
const LoginCase login_cases[] = {
    {"HexWithNewline", {{"stdout", hex64 + "\n"}}, AuthorizationMode::sign_in, true, hex64},
    {"HexWithSpacesRefresh", {{"stdout", "  " + hex64 + " \r\n"}}, AuthorizationMode::refresh, true, hex64},
    {"UpperCaseKept", {{"stdout", std::string(64, 'F')}}, AuthorizationMode::sign_in, true, std::string(64, 'F')},
    {"SixtyThree", {{"stdout", hex64.substr(1)}}, AuthorizationMode::sign_in, false, cloud::invalid_authorization_text},
    {"SixtyFive", {{"stdout", hex64 + "a"}}, AuthorizationMode::refresh, false, cloud::invalid_authorization_text},
    {"InnerSpace",
     {{"stdout", hex64.substr(0, 32) + " " + hex64.substr(32)}},
     AuthorizationMode::sign_in,
     false,
     cloud::invalid_authorization_text},
    {"NotHex",
     {{"stdout", std::string(63, 'a') + "g"}},
     AuthorizationMode::sign_in,
     false,
     cloud::invalid_authorization_text},
    {"NothingWhenRefreshing", {{"stdout", " \n"}}, AuthorizationMode::refresh, true, ""},
    {"NothingWhenSigningIn", {{"stdout", ""}}, AuthorizationMode::sign_in, false, cloud::invalid_authorization_text},
    {"FailureTellsTrimmedStderr",
     {{"exit_code", 1}, {"stderr", "  x \n"}, {"stdout", hex64}},
     AuthorizationMode::sign_in,
     false,
     "x"},
    // Without a word on standard error, how the run ended.
    {"FailureWithoutStderr",
     {{"exit_code", 7}},
     AuthorizationMode::refresh,
     false,
     "The sign-in ended with exit code 7."},
    {"FailureWithOnlyBlankStderr",
     {{"exit_code", 1}, {"stderr", " \r\n"}},
     AuthorizationMode::sign_in,
     false,
     "The sign-in ended with exit code 1."},
    {"ExitCodeLikeASignal",
     {{"exit_code", 128 + SIGKILL}},
     AuthorizationMode::sign_in,
     false,
     "The sign-in ended with exit code 137."},
    {"KilledWithoutStderr",
     {{"signal", SIGKILL}, {"stdout", hex64}},
     AuthorizationMode::sign_in,
     false,
     "The sign-in was stopped by signal 9."},
    {"TerminatedWithoutStderr",
     {{"signal", SIGTERM}},
     AuthorizationMode::refresh,
     false,
     "The sign-in was stopped by signal 15."},
    {"KilledAfterSayingWhy",
     {{"signal", SIGTERM}, {"stderr", "  interrupted\n"}},
     AuthorizationMode::sign_in,
     false,
     "interrupted"},
    {"InvalidUtf8Replaced",
     {{"exit_code", 1}, {"stderr_hex", "6e6fff21"}},
     AuthorizationMode::sign_in,
     false,
     "no\xEF\xBF\xBD!"},
    // Output beyond what is kept of it: an error shows its kept start, and a
    // credential cannot hide behind megabytes of white space.
    {"LongStderrShownCut",
     {{"exit_code", 1}, {"stderr", std::string(2 * 1024 * 1024, 'e')}},
     AuthorizationMode::sign_in,
     false,
     std::string(cloud::login_output_limit, 'e')},
    {"CredentialBeforeMegabytesOfBlank",
     {{"stdout", hex64 + std::string(2 * 1024 * 1024, '\n')}},
     AuthorizationMode::refresh,
     false,
     cloud::invalid_authorization_text},
};

// Each row is named by its name field. Invalid UTF-8 in standard error is replaced rather than
// dropped, and an overlong standard error is cut to login_output_limit bytes. A credential
// followed by more blank output than is kept is refused rather than trimmed.
INSTANTIATE_TEST_SUITE_P(Modes, CloudLoginTest, ::testing::ValuesIn(login_cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CloudLoginTest, AnInvalidAnswerNeverRepeatsTheOutput) {
  // Sixty-five characters, refused for their length; the error must not contain even the first 64
  // of them.
  const std::string secret = hex64 + "0";
  const auto answer = run({{"stdout", secret}}, AuthorizationMode::sign_in);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().find(hex64), std::string::npos);
}

TEST_F(CloudLoginTest, TheRunGetsOneArgumentAndReadsNullInput) {
  // The run's recorded arguments are just --cloud-refresh, and its standard input is null, so it
  // reads nothing from the application.
  ASSERT_TRUE(run({{"stdout", hex64}}, AuthorizationMode::refresh));
  const auto start = control_.wait_for({.event = "start", .key = "cloud-refresh"});
  ASSERT_TRUE(start);
  EXPECT_EQ((*start)["argv"], Json::array({"--cloud-refresh"}));
  EXPECT_EQ((*start)["stdin_kind"], "null");
}

TEST_F(CloudLoginTest, AMissingProgramGivesTheSystemsText) {
  // With no program at the path, the error is the system's own text for ENOENT, not a wording of
  // its own.
  const auto answer = cloud::cloud_login_blocking("/nonexistent/vanto-local", AuthorizationMode::sign_in,
                                                  limit_of(AuthorizationMode::sign_in), nullptr);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), std::error_code(ENOENT, std::generic_category()).message());
}

TEST_F(CloudLoginTest, TheAnswerComesOnceTheRuntimeEndsThoughItsChildKeepsTheStreams) {
  // The runtime prints a credential and exits, leaving a keeper child that holds the output pipes
  // open for 50 s.
  control_.behave("cloud-login", {{"turns", Json::array({{{"stdout", hex64}, {"keep_pipes_ms", 50000}}})}});
  auto answer = std::async(std::launch::async, [] {
    return cloud::cloud_login_blocking(test_support::local_runtime::stand_in_program(), AuthorizationMode::sign_in,
                                       limit_of(AuthorizationMode::sign_in), nullptr);
  });
  const auto keeper = control_.wait_for({.event = "keeper", .key = "cloud-login"});
  ASSERT_TRUE(keeper);
  // Registered at once, so the keeper is ended below whatever the wait shows.
  test_support::LeftoverProcesses leftovers{(*keeper)["keeper_pid"].get<int>()};
  // Far below the keeper's 50 s: only a run that stops reading at the
  // runtime's exit answers in time.
  const bool answered = answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // The keeper is ended before the ASSERT, so a failing assertion does not leave it running.
  leftovers.end_all();
  ASSERT_TRUE(answered);
  const auto credential = answer.get();
  ASSERT_TRUE(credential) << credential.error();
  EXPECT_TRUE(*credential == hex64) << "another credential than the runtime printed";
}

// hold_until names a file that is never created, so the run would block until killed. Both modes
// must answer near their 500 ms limit and leave no run behind.
TEST_F(CloudLoginTest, ARunThatHangsIsKilledAtItsLimitAndSaysSo) {
  constexpr std::chrono::milliseconds limit{500};
  for (const auto mode : {AuthorizationMode::sign_in, AuthorizationMode::refresh}) {
    const std::string key = mode == AuthorizationMode::sign_in ? "cloud-login" : "cloud-refresh";
    SCOPED_TRACE(key);
    control_.behave(key, {{"turns", Json::array({{{"hold_until", (control_.folder() / "never").string()}}})}});
    auto answer = std::async(std::launch::async, [mode, limit] {
      return cloud::cloud_login_blocking(test_support::local_runtime::stand_in_program(), mode, limit, nullptr);
    });
    const bool answered = answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // A loaded machine may kill the run before it has recorded its turn.
    const auto turns = control_.records({.event = "turn", .key = key});
    // The recorded runs are killed here only when the wait outlived its 30 s, so a failure does
    // not leave them for later tests.
    if (!answered) {
      for (const auto& turn : turns) ::kill(turn["pid"].get<int>(), SIGKILL);
    }
    ASSERT_TRUE(answered) << "the run was waited for beyond its limit";
    const auto credential = answer.get();
    ASSERT_FALSE(credential);
    // 500 ms is not a whole number of seconds, so the text counts milliseconds.
    EXPECT_EQ(credential.error(), "The sign-in did not finish within 500 milliseconds.");
    for (const auto& turn : turns) {
      EXPECT_FALSE(test_support::process_running(turn["pid"].get<int>())) << "the run is still there";
    }
  }
}

// The limit ends the run alone: what it started is the user's. A browser it
// opened stays in its process group with its streams elsewhere; a child that
// keeps the run's output streams open stays too and holds up the answer no
// more than the limit.
TEST_F(CloudLoginTest, ARunKilledAtItsLimitLeavesWhatItStartedRunning) {
  // Long enough for the run to start its children first.
  constexpr std::chrono::seconds limit{10};
  // The one turn starts a browser and a pipe keeper, each alive for 120 s, then holds; the 10 s
  // limit gives it time to start both.
  control_.behave("cloud-login", {{"turns", Json::array({{{"browser_ms", 120000},
                                                          {"keep_pipes_ms", 120000},
                                                          {"hold_until", (control_.folder() / "never").string()}}})}});
  auto answer = std::async(std::launch::async, [limit] {
    return cloud::cloud_login_blocking(test_support::local_runtime::stand_in_program(), AuthorizationMode::sign_in,
                                       limit, nullptr);
  });
  // The answer may come up to thirty seconds past the limit before the test gives up on it.
  const bool answered = answer.wait_for(limit + std::chrono::seconds(30)) == std::future_status::ready;
  const auto run = control_.records({.event = "turn", .key = "cloud-login"});
  const auto browser = control_.records({.event = "browser", .key = "cloud-login"});
  const auto keeper = control_.records({.event = "keeper", .key = "cloud-login"});
  // Looked at before anything is cleaned up, then the test's own cleanup.
  const bool run_ended = run.size() == 1 && test_support::ended_within(run.front()["pid"].get<int>());
  std::vector<int> children;
  // Browser pids come first, then keeper pids, so lived_on[0] is the browser and lived_on[1] the
  // keeper once the size checks below have held.
  for (const auto& [records, field] : {std::pair{&browser, "browser_pid"}, std::pair{&keeper, "keeper_pid"}}) {
    for (const auto& record : *records) children.push_back(record[field].get<int>());
  }
  test_support::LeftoverProcesses leftovers;
  std::vector<bool> lived_on;
  for (const int child : children) {
    leftovers.add(child);
    lived_on.push_back(test_support::running_unkilled(child));
  }
  leftovers.end_all();
  // A run still going is killed here only when no answer came, so later tests do not meet it.
  if (!answered && !run.empty()) ::kill(run.front()["pid"].get<int>(), SIGKILL);

  ASSERT_TRUE(answered) << "the answer was held up beyond the limit";
  const auto credential = answer.get();
  ASSERT_FALSE(credential);
  EXPECT_EQ(credential.error(), cloud::timed_out_text(limit));
  EXPECT_TRUE(run_ended) << "the run is still there";
  ASSERT_EQ(browser.size(), 1u) << "the run was killed before it started its browser";
  ASSERT_EQ(keeper.size(), 1u) << "the run was killed before it started its keeper";
  EXPECT_TRUE(lived_on[0]) << "the browser the run opened was ended with it";
  EXPECT_TRUE(lived_on[1]) << "the child keeping the run's streams was ended with it";
}

// The program's exit ends each run under way through the program's set of
// runs (cloud_runs.hpp), at once: the run alone, whose wait then answers,
// though a child of the run keeps its output streams open.
TEST_F(CloudLoginTest, TheExitEndsTheRunAloneAndItsWaitAnswers) {
  // Handed to the run as its set of runs; calling end_all on it below is how the exit reaches the
  // run.
  const auto runs = std::make_shared<support::process::ChildSet>();
  control_.behave("cloud-login", {{"turns", Json::array({{{"browser_ms", 120000},
                                                          {"keep_pipes_ms", 120000},
                                                          {"hold_until", (control_.folder() / "never").string()}}})}});
  auto answer = std::async(std::launch::async, [runs] {
    return cloud::cloud_login_blocking(test_support::local_runtime::stand_in_program(), AuthorizationMode::sign_in,
                                       limit_of(AuthorizationMode::sign_in), runs);
  });
  // Waits until both children are recorded, so end_all comes only after they exist.
  const auto browser = control_.wait_for({.event = "browser", .key = "cloud-login"});
  const auto keeper = control_.wait_for({.event = "keeper", .key = "cloud-login"});
  const auto run = control_.records({.event = "turn", .key = "cloud-login"});
  test_support::LeftoverProcesses leftovers;
  for (const auto& [record, field] : {std::pair{&browser, "browser_pid"}, std::pair{&keeper, "keeper_pid"}}) {
    if (*record) leftovers.add((**record)[field].get<int>());
  }
  runs->end_all();
  const bool answered = answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  const bool run_ended = run.size() == 1 && test_support::ended_within(run.front()["pid"].get<int>());
  const bool browser_lived_on = browser && test_support::running_unkilled((*browser)["browser_pid"].get<int>());
  const bool keeper_lived_on = keeper && test_support::running_unkilled((*keeper)["keeper_pid"].get<int>());
  leftovers.end_all();

  ASSERT_TRUE(browser) << "the run started no browser";
  ASSERT_TRUE(keeper) << "the run started no keeper";
  ASSERT_TRUE(answered) << "the wait went on after the run was ended";
  const auto credential = answer.get();
  ASSERT_FALSE(credential);
  // end_all ends the run with SIGKILL, so the answer names signal 9.
  EXPECT_EQ(credential.error(), "The sign-in was stopped by signal 9.");
  EXPECT_TRUE(run_ended) << "the run is still there";
  EXPECT_TRUE(browser_lived_on) << "the browser the run opened was ended with it";
  EXPECT_TRUE(keeper_lived_on) << "the child keeping the run's streams was ended with it";
}

// The unit is the largest that divides the limit exactly, and it is singular for one. For example,
// 60 s is 1 minute, 90 s is not a whole minute and stays 90 seconds, and 1500 ms stays in
// milliseconds.
TEST(CloudLoginTimedOutText, NamesTheLimitInItsLargestWholeUnit) {
  using namespace std::chrono_literals;
  const std::pair<std::chrono::milliseconds, std::string> cases[] = {
      {10min, "The sign-in did not finish within 10 minutes."},
      {1min, "The sign-in did not finish within 1 minute."},
      {60s, "The sign-in did not finish within 1 minute."},
      {90s, "The sign-in did not finish within 90 seconds."},
      {1s, "The sign-in did not finish within 1 second."},
      {1500ms, "The sign-in did not finish within 1500 milliseconds."},
      {1ms, "The sign-in did not finish within 1 millisecond."},
  };
  for (const auto& [limit, text] : cases) EXPECT_EQ(cloud::timed_out_text(limit), text) << limit.count() << " ms";
}

}  // namespace
}  // namespace cloud_test
