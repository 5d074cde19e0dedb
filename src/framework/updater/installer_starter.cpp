#include "framework/updater/installer_starter.hpp"

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/os_error.hpp"
#include "support/process/end_process.hpp"
#include "support/process/spawn.hpp"

namespace framework::updater {

support::Status DetachedInstallerStarter::start(const std::filesystem::path& installer) {
  support::process::Command command;
  command.program = installer;
  command.stdin_mode = support::process::Stdio::null;
  command.stdout_mode = support::process::Stdio::null;
  command.stderr_mode = support::process::Stdio::null;
  // A session of its own: the installer outlives this program and is not
  // hung up with its terminal or signalled with its process group.
  command.own_session = true;
  // A child forked by another thread while the installer was still open for
  // writing holds that descriptor until its own exec; the kernel refuses to
  // run a file open for writing (ETXTBSY), so that moment is waited out.
  const std::string busy = support::os_error_text(ETXTBSY);
  auto started = support::process::spawn(command);
  for (int attempt = 1; attempt < 20 && !started && started.error() == busy; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    started = support::process::spawn(command);
  }
  if (!started) return support::fail("The installer could not be started: " + started.error() + ".");

  support::process::end_process_now(0);
}

}  // namespace framework::updater
