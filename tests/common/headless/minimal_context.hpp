#pragma once

// The smallest application description a test needs: identity, package
// information and the windows declared at start.

#include <vector>

#include "framework/context.hpp"

namespace test_support {

inline constexpr const char* test_identifier = "org.example.headless-test";
inline constexpr const char* test_package_name = "headless-test";
inline constexpr const char* test_version = "1.2.3";

// Declares one window per label, each on the embedded page "index.html",
// titled with its label; no access list, no assets.
framework::Context minimal_context(std::vector<framework::Label> windows = {"main"});

}  // namespace test_support
