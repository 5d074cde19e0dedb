#pragma once

// A private X display for e2e tests: Xvfb on a free display number (it picks
// one itself and reports it), 1280x800x24, no TCP, with openbox managing its
// windows. Both go when the session goes.

#include <filesystem>
#include <memory>
#include <string>

#include "process_group.hpp"
#include "support/result.hpp"

namespace e2e {

class XSession {
 public:
  // Fails, naming what is missing, when Xvfb or openbox is not installed.
  // `home`: the window manager's home (its configuration stays the default).
  static support::Result<std::unique_ptr<XSession>> start(const std::filesystem::path& home);
  ~XSession();

  // ":<number>"
  const std::string& display() const { return display_; }

  // Runs an X tool (xdotool, import) on this display; its standard output,
  // or an error with its status and standard error.
  support::Result<std::string> run_tool(const std::string& tool, const std::vector<std::string>& args) const;

  // Starts openbox again when it has exited since: on a loaded machine it now
  // and then exits with nothing in its log, and a request that only the
  // window manager carries out (a close, a maximize) would then go nowhere.
  support::Status keep_window_manager();

 private:
  XSession(ProcessGroup server, std::string display) : server_(std::move(server)), display_(std::move(display)) {}

  support::Status start_window_manager();

  ProcessGroup server_;
  std::optional<ProcessGroup> window_manager_;
  std::string display_;
  std::filesystem::path home_;
  std::filesystem::path openbox_;
};

}  // namespace e2e
