/*
 * Records the installer's path, the permissions of the file and of its folder, and its content
 * before running it. The record is taken under the mutex, so starts() can copy the list from
 * another thread. An unreadable file is recorded with empty content.
 */
#include "common/updates/running_starter.hpp"

#include <utility>

#include "support/files/read_file.hpp"
#include "support/process/run.hpp"

namespace test_support::updates {

support::Status RunningStarter::start(const std::filesystem::path& installer) {
  Start start{installer, std::filesystem::status(installer).permissions(),
              std::filesystem::status(installer.parent_path()).permissions(),
              support::files::read_file(installer).value_or("")};
  {
    std::lock_guard lock(mutex_);
    starts_.push_back(start);
  }
  support::process::Command command;
  command.program = installer;
  auto output = support::process::run_to_completion(std::move(command));
  if (!output) return support::fail("the test could not run the installer: " + output.error());
  // A nonzero exit fails with the installer's stderr as the reason.
  if (output->status != 0) return support::fail("the installer failed: " + output->stderr_bytes);
  return support::ok();
}

std::vector<RunningStarter::Start> RunningStarter::starts() const {
  std::lock_guard lock(mutex_);
  return starts_;
}

}  // namespace test_support::updates
