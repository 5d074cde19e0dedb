#pragma once

// A disk that is full, without root and without touching the machine's own
// mounts: a 64 KiB tmpfs over a folder, in a mount namespace of this process
// alone (test_support::enter_private_mount_namespace). It must be made
// before this process starts a thread.

#include <filesystem>
#include <string>

#include "support/result.hpp"

namespace saving_test {

inline constexpr const char* small_disk_options = "size=64k";

// Mounts the tmpfs over `folder`, which must exist; the error says why the
// kernel refused.
support::Status mount_small_disk(const std::filesystem::path& folder);

// Writes `folder`/filler until the disk has no room left.
support::Status fill_disk(const std::filesystem::path& folder);

}  // namespace saving_test
