#include "shell_driver.hpp"

#include <cstdio>

#include "common/local_runtime/runtime_folders.hpp"
#include "support/json.hpp"

namespace shell_bench {

namespace {

using support::Json;
namespace fs = std::filesystem;

// A call whose promise is not awaited by the control command, so that the
// benchmark hears the page's load as soon as it is reported; a refusal is
// reported too, so that a failure is not taken for a slow load.
std::string fire(const std::string& command, const Json& arguments) {
  // The command name is JSON-encoded so that it cannot break the script. The promise is not
  // returned, so the eval is answered at once and the page's own report is what ends the wait.
  return "window.__vantoIpc.invoke(" + Json(command).dump() + ", " + arguments.dump() +
         ").catch((error) => window.__vantoIpc.invoke('e2e_report', { failed: String(error) }));";
}

}  // namespace

std::unique_ptr<ShellDriver> ShellDriver::start(const e2e::XSession& x, const fs::path& folder) {
  // The runtime folder is made under this driver's folder, and its path reaches the app through
  // VANTO_LOCAL_RUNTIME.
  const auto location = test_support::local_runtime::make_runtime_folder(folder / "runtime");
  auto app = e2e::AppProcess::start(
      {VANTO_E2E_APP, {}, x.display(), folder / "home", {"VANTO_LOCAL_RUNTIME=" + location.runtime.string()}});
  if (!app) {
    std::fprintf(stderr, "vanto_e2e_app did not start: %s\n", app.error().c_str());
    return nullptr;
  }
  if (!(*app)->wait_ready()) {
    std::fprintf(stderr, "vanto_e2e_app did not get ready\n%s\n", (*app)->transcript().c_str());
    return nullptr;
  }
  return std::unique_ptr<ShellDriver>(new ShellDriver(folder, std::move(*app)));
}

fs::path ShellDriver::make_project(const std::string& name) const {
  const fs::path project = folder_ / "projects" / name;
  fs::create_directories(project);
  return fs::canonical(project);
}

std::optional<std::string> ShellDriver::open(const std::string& launcher, const fs::path& project) {
  // The label is predicted before sending so that the wait below can match the new editor's load
  // report.
  const std::string editor = "editor-" + std::to_string(++editors_);
  const std::size_t from = app_->line_count();
  auto sent = app_->command({{"eval", fire("open_project", {{"project", project.string()}})}, {"webview", launcher}});
  auto outcome = sent ? app_->wait_for_json(
                            [&](const Json& line) {
                              if (!line.contains("report")) return false;
                              const Json& report = line["report"];
                              // A failure reported from the launcher ends the wait at once,
                              // instead of after the full answer_limit.
                              if (line.value("webview", "") == launcher && report.contains("failed")) return true;
                              return line.value("webview", "") == editor && report.value("event", "") == "loaded";
                            },
                            e2e::answer_limit, from)
                      : std::nullopt;
  // The message tells three cases apart: a failure report, no report in time, or a command that
  // was never sent.
  if (!outcome || (*outcome)["report"].contains("failed")) {
    std::fprintf(stderr, "%s did not open in %s: %s\n%s\n", project.c_str(), launcher.c_str(),
                 outcome ? (*outcome)["report"].dump().c_str() : (sent ? "no report" : sent.error().c_str()),
                 app_->transcript().c_str());
    return std::nullopt;
  }
  return editor;
}

bool ShellDriver::close(const std::string& editor) {
  const std::size_t from = app_->line_count();
  // The close ends the very page that calls, whose promise would never
  // settle: the call goes in as the platform hands a page's call over.
  auto delivered = app_->command({{"invoke",
                                   {{"webview", editor},
                                    {"page_url", "vanto-editor://localhost/"},
                                    {"name", "close_project"},
                                    {"args", Json::object()}}}});
  auto answered =
      delivered ? app_->wait_for_json(
                      [&](const Json& line) {
                        // Matches only this editor's answer to close_project; an answer without ok
                        // true still counts as a failure.
                        return line.value("invoked", "") == "close_project" && line.value("webview", "") == editor;
                      },
                      e2e::answer_limit, from)
                : std::nullopt;
  if (!answered || !answered->value("ok", false)) {
    std::fprintf(stderr, "%s did not close: %s\n", editor.c_str(),
                 answered ? answered->dump().c_str() : (delivered ? "no answer" : delivered.error().c_str()));
    return false;
  }
  return true;
}

std::optional<std::string> ShellDriver::new_launcher() {
  const std::string launcher = "launcher-" + std::to_string(++launchers_);
  const std::size_t from = app_->line_count();
  // Always sent from the first launcher's page, whatever the number of launchers already open.
  auto sent = app_->command({{"eval", fire("new_project_window", Json::object())}, {"webview", "launcher"}});
  if (!sent || !app_->wait_for_loaded(launcher, from)) {
    std::fprintf(stderr, "no new launcher window %s\n%s\n", launcher.c_str(), app_->transcript().c_str());
    return std::nullopt;
  }
  return launcher;
}

}  // namespace shell_bench
