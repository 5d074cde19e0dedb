#pragma once

// The installer on its way from the network to being started. It is written
// as it arrives into a new private folder (mode 0700) in the system's
// temporary folder, to a file created there exclusively, readable and
// writable by its owner only. It becomes executable, by its owner only, when
// it is started, which the caller does once its content passed every check.
// Until then, dropping it removes the folder and everything in it, so that a
// failed update leaves nothing behind.

#include <filesystem>
#include <string_view>

#include "framework/updater/installer_starter.hpp"
#include "support/result.hpp"

namespace framework::updater {

inline constexpr std::string_view installer_folder_prefix = "vanto-update-";

class InstallerFile {
 public:
  // BLOCKING. The file is named `file_name` when that is a plain file name
  // of letters, digits, '.', '_' and '-' (not starting with '.'), else
  // "installer".
  static support::Result<InstallerFile> create(std::string_view file_name);

  ~InstallerFile();
  InstallerFile(InstallerFile&& other) noexcept;
  InstallerFile& operator=(InstallerFile&&) = delete;
  InstallerFile(const InstallerFile&) = delete;
  InstallerFile& operator=(const InstallerFile&) = delete;

  // BLOCKING. Adds `bytes` at the end of the file.
  support::Status append(std::string_view bytes);

  // Open for reading and writing until the installer is started.
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

  // BLOCKING. Makes the file executable, closes it and starts it through
  // `starter`. Call it only once the content has been verified. When
  // starting succeeds the folder stays: the installer runs from it.
  support::Status start(InstallerStarter& starter);

 private:
  InstallerFile(std::filesystem::path folder, std::filesystem::path path, int fd);

  std::filesystem::path folder_;  // empty once the installer started, or moved from
  std::filesystem::path path_;
  int fd_;
};

}  // namespace framework::updater
