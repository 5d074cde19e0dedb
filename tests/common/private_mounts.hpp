#pragma once

// Confining one test process, without root and without touching the
// machine's own mounts or files: a mount namespace of its own, a folder made
// read-only there, or a user namespace in which root's privileges no longer
// reach a file. Each call changes the calling process for the rest of its
// life, so a test makes them in a child process (EXPECT_EXIT, or a helper
// program of its own) before it starts any thread: a process with threads
// cannot enter a new user namespace, and a namespace entered by one thread
// is not its other threads'.
// The errors say why the kernel refused; a test may skip on them, since
// some kernels and containers refuse namespaces.

#include <filesystem>

#include "support/result.hpp"

namespace test_support {

// A mount namespace of this process alone, with / and everything below it
// private, so that nothing mounted here reaches the namespace it came from.
// Root needs nothing more; anyone else first enters a user namespace of its
// own, in which it is mapped to root and may mount.
support::Status enter_private_mount_namespace();

// After enter_private_mount_namespace: `folder` mounted over itself
// read-only, so creating anything in it fails with EROFS.
support::Status mount_read_only(const std::filesystem::path& folder);

// A user namespace with no user mapped into it. The process keeps its ids
// for the owner and group checks, but none of its capabilities reaches a
// file from outside, so permission bits stop root as they stop anyone
// (EACCES), for reading a folder as for creating in one.
support::Status give_up_privileges_over_files();

}  // namespace test_support
