#pragma once

// The last step of an update: the verified installer goes into a new
// private folder (mode 0700) in the system's temporary folder, becomes
// executable by its owner only, and is started.

#include <string_view>

#include "framework/updater/installer_starter.hpp"
#include "support/result.hpp"

namespace framework::updater {

inline constexpr std::string_view installer_folder_prefix = "vanto-update-";

// BLOCKING. `bytes` must already be verified. The file is named `file_name`
// when that is a plain file name of letters, digits, '.', '_' and '-' (not
// starting with '.'), else "installer". When writing or starting fails the
// folder and everything in it are removed again.
support::Status launch_installer(std::string_view bytes, std::string_view file_name, InstallerStarter& starter);

}  // namespace framework::updater
