#pragma once

// Where the shell finds the stand-in runtime, laid out the two ways it looks:
// through VANTO_LOCAL_RUNTIME, and at the default place among the program's
// resources. The runtime folder is the folder of the path the shell is given
// (not resolved), and holds _internal/charsets for the character sets.

#include <filesystem>

namespace test_support::local_runtime {

// The built stand-in program (test_local_runtime). Linking this library
// builds it first.
std::filesystem::path stand_in_program();

struct RuntimeLocation {
  std::filesystem::path runtime;   // the path the shell runs
  std::filesystem::path charsets;  // <runtime's folder>/_internal/charsets, made empty
};

// In `folder`: a symbolic link "vanto-local" to the stand-in and an empty
// _internal/charsets beside it. VANTO_LOCAL_RUNTIME names the link.
RuntimeLocation make_runtime_folder(const std::filesystem::path& folder);

// For a test that has copied or hard-linked the program under test to
// `program` (never a symbolic link: the program finds its resources from its
// own resolved path): local-runtime/vanto-local/vanto-local beside it, a
// symbolic link to the stand-in, with _internal/charsets beside that. The
// program then finds the stand-in with VANTO_LOCAL_RUNTIME unset.
RuntimeLocation make_default_location(const std::filesystem::path& program);

}  // namespace test_support::local_runtime
