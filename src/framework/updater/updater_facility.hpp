#pragma once

// The "updater" facility: added at start-up, it carries what the update
// commands need beyond the build configuration. It serves no page commands
// of its own.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "framework/facility.hpp"
#include "framework/updater/installer_starter.hpp"

namespace framework::updater {

// The largest installer downloaded; a larger one is refused.
inline constexpr std::uint64_t default_max_installer_bytes = std::uint64_t{1} << 30;

// The shipped program passes none of these; tests use them to reach a
// loopback server, to run the installer without ending the test and to
// reach the installer size limit without sending a gigabyte.
struct UpdaterOptions {
  // Certificates (PEM) trusted in place of the system store.
  std::optional<std::filesystem::path> trusted_certificates;
  // Null: DetachedInstallerStarter.
  std::shared_ptr<InstallerStarter> starter;
  // The manifest's "platforms" entry that this build installs from.
  std::string platform_key = "linux-x86_64";
  std::uint64_t max_installer_bytes = default_max_installer_bytes;
};

class UpdaterFacility final : public Facility {
 public:
  explicit UpdaterFacility(UpdaterOptions options = {});

  std::string name() const override { return "updater"; }

  // The starter is never null here.
  const UpdaterOptions& options() const { return options_; }

 private:
  UpdaterOptions options_;
};

}  // namespace framework::updater
