#pragma once

// vanto_e2e_app as the shell benchmarks drive it: started under the
// benchmark's X session with the stand-in local runtime as its runtime
// (VANTO_LOCAL_RUNTIME), opening projects from launcher pages with
// open_project and closing them from their editor pages with close_project,
// as the pages do. Failures are written to standard error.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "harness/app_process.hpp"
#include "harness/x_session.hpp"

namespace shell_bench {

class ShellDriver {
 public:
  // Ready once the launcher page has loaded; null when it did not start.
  static std::unique_ptr<ShellDriver> start(const e2e::XSession& x, const std::filesystem::path& folder);

  e2e::AppProcess& app() { return *app_; }
  int pid() const { return app_->pid(); }

  // An empty project folder <folder>/projects/<name>, canonical.
  std::filesystem::path make_project(const std::string& name) const;

  // BLOCKING: open_project from `launcher`'s page, until the editor page has
  // loaded; its editor's label, or none when the project did not open.
  std::optional<std::string> open(const std::string& launcher, const std::filesystem::path& project);
  // BLOCKING: close_project from the editor's page, until it is answered.
  bool close(const std::string& editor);
  // BLOCKING: new_project_window from the first launcher's page, until the
  // new window's page has loaded; its label.
  std::optional<std::string> new_launcher();

 private:
  ShellDriver(std::filesystem::path folder, std::unique_ptr<e2e::AppProcess> app)
      : folder_(std::move(folder)), app_(std::move(app)) {}

  std::filesystem::path folder_;
  std::unique_ptr<e2e::AppProcess> app_;
  // The shell numbers editors and further launcher windows from 1, each
  // kind on its own counter, and this driver is the only one to open them.
  int editors_ = 0;
  int launchers_ = 0;
};

}  // namespace shell_bench
