#pragma once

// Launches of the local runtime as the shell makes them, for the tests of
// this folder: a headless application whose environment names the runtime
// (the stand-in by default), the stand-in's control folder, and a private
// temporary folder (TMPDIR) so that a test sees exactly the workspace folders
// its launches make. The environment is set before the application starts
// and put back after it has ended.
//
//   LaunchHarness harness;
//   ASSERT_TRUE(harness.started());
//   harness.control().behave("Sans.ufo", {{"announce", {{"line", "hello"}}}});
//   auto launched = harness.launch("Sans.ufo");

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/headless/headless_app.hpp"
#include "common/local_runtime/runtime_control.hpp"
#include "common/scoped_environment.hpp"
#include "common/temp_dir.hpp"
#include "project_sessions/runtime/launch_local_runtime.hpp"

namespace project_sessions_test {

using test_support::local_runtime::Json;

// Long enough for a loaded machine; only ever a bound, never a measure.
inline constexpr std::chrono::seconds patience{30};

struct ProjectOptions {
  std::optional<std::string> charset = std::nullopt;
  std::optional<std::string> source = std::nullopt;
  std::optional<std::string> destination = std::nullopt;
};

class LaunchHarness {
 public:
  // `runtime` is VANTO_LOCAL_RUNTIME (none: unset); the stand-in by default.
  LaunchHarness();
  explicit LaunchHarness(std::optional<std::string> runtime);
  ~LaunchHarness();
  LaunchHarness(const LaunchHarness&) = delete;
  LaunchHarness& operator=(const LaunchHarness&) = delete;

  bool started() const { return started_; }
  const framework::App& app() const { return app_.app(); }
  const test_support::local_runtime::RuntimeControl& control() const { return control_; }
  const std::filesystem::path& temporary_folder() const { return temporary_.path(); }

  // The project path the launches below give: "/projects/<key>", which the
  // stand-in takes its behaviour key from. It need not exist.
  static std::filesystem::path project(const std::string& key);

  // BLOCKING: launch_local_runtime for project(key).
  support::Result<project_sessions::LaunchedRuntime> launch(
      const std::string& key, const ProjectOptions& options = {},
      const project_sessions::LaunchSettings& settings = {}) const;

  // The folders in the private temporary folder: the workspaces still there.
  std::vector<std::filesystem::path> temporary_entries() const;

  // The pid the stand-in recorded for the run of `key` (its `start` record).
  std::optional<int> runtime_pid(const std::string& key) const;

 private:
  test_support::local_runtime::RuntimeControl control_;
  test_support::TempDir temporary_;
  test_support::ScopedEnvironment environment_;
  test_support::HeadlessApp app_;
  bool started_ = false;
};

// True once this test program's child with this id has been reaped: nothing,
// not even a zombie, is left of it.
bool reaped(int pid);

// The child processes of this test program when it was made. A launch's
// runtime is reaped by the time a failed launch returns, whether or not it
// got as far as recording its pid, so no new one may be left then.
class ChildrenBefore {
 public:
  ChildrenBefore() : before_(children_now()) {}
  // Children that exist now (running, or ended and not reaped) and did not
  // before. Earlier ones that have gone since do not count.
  std::set<int> new_ones_left() const;

 private:
  static std::set<int> children_now();
  std::set<int> before_;
};

// GET / on the runtime's address; the status, or -1 without an answer.
int home_page_status(const support::url::Url& address);

}  // namespace project_sessions_test
