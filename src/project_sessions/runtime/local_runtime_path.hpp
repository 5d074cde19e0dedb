#pragma once

// Where the local runtime's executable is. The runtime is a separate program
// shipped beside the shell, not part of this repository.
//
// VANTO_LOCAL_RUNTIME, when set (to any value, the empty one included), is
// the path, its bytes unchanged and not tested here. Otherwise the path is
// <resource folder>/local-runtime/vanto-local/vanto-local, the resource
// folder being the executable's folder as the framework reports it; the
// framework's error is the answer when it cannot.

#include <filesystem>

#include "framework/app.hpp"

namespace project_sessions {

inline constexpr const char* local_runtime_variable = "VANTO_LOCAL_RUNTIME";
inline constexpr const char* local_runtime_resource = "local-runtime/vanto-local/vanto-local";

support::Result<std::filesystem::path> local_runtime_path(const framework::App& app);

}  // namespace project_sessions
