#pragma once

// An installer starter for tests: it runs the installer as a child and waits
// for it, instead of handing over and ending the program, and notes what it
// found. Fails when the installer exits with another status than 0.

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "framework/updater/installer_starter.hpp"

namespace test_support::updates {

class RunningStarter final : public framework::updater::InstallerStarter {
 public:
  struct Start {
    std::filesystem::path installer;
    std::filesystem::perms file_mode;
    std::filesystem::perms folder_mode;
    std::string content;
  };

  support::Status start(const std::filesystem::path& installer) override;

  std::vector<Start> starts() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Start> starts_;
};

}  // namespace test_support::updates
