#pragma once

// Semantic versions as SemVer 2.0 writes and orders them: "1.2.3",
// "1.2.3-rc.1", "1.2.3+build.5". Release notes and update feeds compare
// versions by precedence, in which build metadata takes no part.

#include <compare>
#include <string_view>

#include "framework/config.hpp"
#include "support/result.hpp"

namespace framework {

// The whole text must be one version: no leading "v", no surrounding blanks,
// no leading zeros in numbers. The error says what is wrong with it.
support::Result<SemanticVersion> parse_semantic_version(std::string_view text);

// SemVer precedence: major, minor and patch numerically; a pre-release is
// lower than its release; pre-release identifiers compare one by one,
// numeric ones numerically and below alphanumeric ones, which compare as
// ASCII text, and a shorter list is lower when all its identifiers match.
// Build metadata is ignored, so "1.0.0+a" and "1.0.0+b" are equivalent.
std::weak_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace framework
