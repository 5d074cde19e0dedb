#include "common/local_runtime/runtime_folders.hpp"

namespace test_support::local_runtime {

// VANTO_TEST_LOCAL_RUNTIME is a value fixed when this file is compiled.
std::filesystem::path stand_in_program() { return VANTO_TEST_LOCAL_RUNTIME; }

RuntimeLocation make_runtime_folder(const std::filesystem::path& folder) {
  RuntimeLocation location{folder / "vanto-local", folder / "_internal" / "charsets"};
  std::filesystem::create_directories(location.charsets);
  // create_symlink throws if the link already exists, so each folder takes only one call.
  std::filesystem::create_symlink(stand_in_program(), location.runtime);
  return location;
}

RuntimeLocation make_default_location(const std::filesystem::path& program) {
  // For a program at /t/app the link is /t/local-runtime/vanto-local/vanto-local and the charsets
  // folder is /t/local-runtime/vanto-local/_internal/charsets.
  return make_runtime_folder(program.parent_path() / "local-runtime" / "vanto-local");
}

}  // namespace test_support::local_runtime
