#pragma once

// The whole shell on the headless platform (test_support::HeadlessShell), as
// a launcher page and an editor page meet it when they open and close
// projects, with a resource folder of its own, the stand-in runtime found
// through VANTO_LOCAL_RUNTIME and steered through its control folder, and a
// product name of its own.
//
//   ProjectShell shell;
//   ASSERT_TRUE(shell.start());
//   const auto sans = shell.make_ufo("Sans.ufo");
//   EXPECT_EQ(shell.open("launcher-1", sans), "null");
//   EXPECT_EQ(shell.close(editor_label), "null");

#include <cstddef>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "common/headless/headless_app.hpp"
#include "common/headless/page_calls.hpp"
#include "common/headless_shell/headless_shell.hpp"
#include "common/local_runtime/runtime_control.hpp"
#include "common/temp_dir.hpp"
#include "framework/invocation.hpp"
#include "project_sessions/local_session.hpp"
#include "support/json.hpp"
#include "support/tasks/runtime.hpp"

namespace project_sessions_test {

inline constexpr const char* test_product_name = "Vanto Test";
inline const std::vector<framework::Label> launcher_windows = {"launcher", "launcher-1", "launcher-2", "launcher-3"};

// What a session in the map holds, copied out.
struct SessionView {
  framework::Label window;
  framework::Label editor;
  std::filesystem::path project;
  std::string address;
  std::filesystem::path workspace;
  int pid = -1;
};

class ProjectShell {
 public:
  ProjectShell();
  ProjectShell(const ProjectShell&) = delete;
  ProjectShell& operator=(const ProjectShell&) = delete;

  // Starts the shell with `workers` workers, at most `blocking_threads`
  // blocking-pool threads and one window (with its own web view) per label.
  framework::Status start(std::size_t workers = 2, std::vector<framework::Label> windows = launcher_windows,
                          std::size_t blocking_threads = support::tasks::Runtime::Options{}.max_blocking_threads);

  const framework::App& app() const { return shell_.app(); }
  platform::headless::HeadlessPlatform& platform() const { return shell_.platform(); }
  test_support::HeadlessApp& harness() { return shell_.harness(); }
  const test_support::local_runtime::RuntimeControl& control() const { return control_; }
  project_sessions::LocalSessionMap& map() const;

  // The program's resource folder as the shell sees it (App::resource_dir),
  // empty at first.
  const std::filesystem::path& resources() const { return resources_.path(); }
  // A canonical folder of this test's, for projects.
  const std::filesystem::path& projects() const { return projects_; }
  // <projects>/<name>, made as an empty folder.
  std::filesystem::path make_ufo(const std::string& name) const;
  // <projects>/<name>, made as a file.
  std::filesystem::path make_file(const std::string& name) const;

  // The page's call, waited for: the value as text (a string as it is,
  // anything else as JSON), "error: <text>" for a refusal, "call failed:
  // <why>" when no answer came.
  std::string call(const framework::Label& caller, const std::string& command,
                   support::Json arguments = support::Json::object());
  std::future<framework::InvokeAnswer> start_call(const framework::Label& caller, const std::string& command,
                                                  support::Json arguments = support::Json::object());
  // open_project with `project` and `options` (charset, source, destination).
  std::string open(const framework::Label& caller, const std::filesystem::path& project,
                   support::Json options = support::Json::object());
  // close_project; `next` absent when none.
  std::string close(const framework::Label& caller, std::optional<support::Json> next = std::nullopt);

  std::vector<SessionView> sessions() const;
  std::optional<SessionView> session_in(const framework::Label& window) const;

 private:
  test_support::local_runtime::RuntimeControl control_;
  test_support::TempDir runtime_folder_;
  test_support::TempDir scratch_;
  test_support::TempDir resources_;
  std::filesystem::path projects_;
  test_support::HeadlessShell shell_;
};

// An answer as ProjectShell::call gives it.
using test_support::answer_text;

// The labels of the window's child web views.
std::vector<framework::Label> children_of(platform::headless::HeadlessPlatform& platform,
                                          const framework::Label& window);

// The web view that drives the window's menu bar.
framework::Label menu_source_of(const framework::App& app, const framework::Label& window);

}  // namespace project_sessions_test
