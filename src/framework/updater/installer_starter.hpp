#pragma once

// Starts a downloaded and verified installer.

#include <filesystem>

#include "support/result.hpp"

namespace framework::updater {

class InstallerStarter {
 public:
  virtual ~InstallerStarter() = default;
  // `installer` is an executable file that has passed every check. May be
  // called from any thread.
  virtual support::Status start(const std::filesystem::path& installer) = 0;
};

// The shipped behaviour: starts the installer detached from this program
// (a session of its own, standard streams on /dev/null, no shell, none of
// this program's other descriptors, the descriptor limit this program was
// started with: support/process/spawn.hpp) and then ends this program at once with
// exit code 0, so that the installer can replace it. Returns only when the
// installer could not be started.
//
// The program ends through support::process::end_process_now (stdio
// flushed, then _exit), not through std::exit: the call comes from a
// blocking-pool thread while the UI thread, the workers and libcurl are still
// running. Nothing needs saving at this point: the caller has ended any work
// before asking to install, and the updater has saved the window states,
// which the exit event would have saved.
class DetachedInstallerStarter final : public InstallerStarter {
 public:
  support::Status start(const std::filesystem::path& installer) override;
};

}  // namespace framework::updater
