#pragma once

// Semantic versions (semver.org 2.0.0): MAJOR.MINOR.PATCH, then an optional
// "-" pre-release and an optional "+" build metadata.

#include <string_view>

#include "framework/config.hpp"
#include "framework/result.hpp"

namespace configuration {

// Fails with a sentence that names the part at fault, for example
// "unexpected character 'x' while parsing minor version number".
framework::Result<framework::SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace configuration
