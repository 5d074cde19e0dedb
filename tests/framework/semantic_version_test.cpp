/*
 * Checks parse_semantic_version and compare_precedence against fixed tables. Each accepted text is
 * parsed, checked field by field and written back with text(). Each refused text must fail with an
 * error holding both its own reason and a shared phrase. Precedence is checked over every ordered
 * pair of one ascending chain, and build metadata is checked on its own to have no effect.
 */
#include "framework/semantic_version.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using framework::compare_precedence;
using framework::parse_semantic_version;
using framework::SemanticVersion;

// Parses text the test expects to be valid. A failure is recorded without ending the test, and a
// default SemanticVersion is returned so the caller's checks still run. error() is only read when
// parsing failed.
SemanticVersion parsed(const std::string& text) {
  auto version = parse_semantic_version(text);
  EXPECT_TRUE(version.has_value()) << text << ": " << (version ? "" : version.error());
  return version.value_or(SemanticVersion{});
}

TEST(SemanticVersion, ReadsEveryPartAndWritesTheSameText) {
  struct Case {
    std::string text;
    unsigned long long major, minor, patch;
    std::string pre_release, build;
  };
  // The last case is the largest unsigned 64-bit value, 18446744073709551615, so the major number
  // must hold the full range. One more than it is refused as "too large" in the next test.
  const std::vector<Case> cases = {
      {"0.1.38", 0, 1, 38, "", ""},
      {"10.20.30", 10, 20, 30, "", ""},
      {"1.0.0-rc.1", 1, 0, 0, "rc.1", ""},
      {"1.0.0-x-y.0.z--", 1, 0, 0, "x-y.0.z--", ""},
      {"1.0.0+build.007", 1, 0, 0, "", "build.007"},
      {"1.2.3-beta+exp.sha.5114f85", 1, 2, 3, "beta", "exp.sha.5114f85"},
      {"18446744073709551615.0.0", 18446744073709551615ULL, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    const SemanticVersion version = parsed(c.text);
    EXPECT_EQ(version.major, c.major) << c.text;
    EXPECT_EQ(version.minor, c.minor) << c.text;
    EXPECT_EQ(version.patch, c.patch) << c.text;
    EXPECT_EQ(version.pre_release, c.pre_release) << c.text;
    EXPECT_EQ(version.build, c.build) << c.text;
    EXPECT_EQ(version.text(), c.text);
  }
}

TEST(SemanticVersion, RefusesTextThatIsNotOneVersionAndSaysWhy) {
  struct Case {
    std::string text;
    std::string reason;
  };
  // Each reason only needs to appear as a substring of the error. For example, " 1.2.3" with a
  // leading space is reported as "not a number" rather than being trimmed.
  const std::vector<Case> cases = {
      {"", "three numbers"},
      {"1.2", "three numbers"},
      {"1.2.3.4", "three numbers"},
      {"v1.2.3", "not a number"},
      {" 1.2.3", "not a number"},
      {"1.2.3 ", "not a number"},
      {"01.2.3", "leading zero"},
      {"1.02.3", "leading zero"},
      {"1..3", "minor version is missing"},
      {"1.2.3-", "empty identifier"},
      {"1.2.3-rc..1", "empty identifier"},
      {"1.2.3-01", "leading zero"},
      {"1.2.3-rc_1", "other than letters"},
      {"1.2.3+", "empty identifier"},
      {"1.2.3+build!", "other than letters"},
      {"18446744073709551616.0.0", "too large"},
  };
  for (const Case& c : cases) {
    auto version = parse_semantic_version(c.text);
    ASSERT_FALSE(version.has_value()) << "\"" << c.text << "\" was accepted";
    EXPECT_THAT(version.error(), testing::HasSubstr(c.reason)) << c.text;
    EXPECT_THAT(version.error(), testing::HasSubstr("is not a semantic version")) << c.text;
  }
}

TEST(SemanticVersion, OrdersByPrecedenceFromLowestToHighest) {
  // The example chain of SemVer 2.0 and a few that catch textual or
  // integer-width comparisons.
  const std::vector<std::string> ascending = {
      "0.9.99",      "1.0.0-0",       "1.0.0-1",
      "1.0.0-2",     "1.0.0-10",      "1.0.0-99999999999999999999",
      "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
      "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
      "1.0.0-rc.1",  "1.0.0",         "1.0.1",
      "1.1.0",       "1.10.0",        "2.0.0",
      "10.0.0",
  };
  // With 19 entries this makes 361 comparisons, each entry against itself included. i <=> j gives
  // the expected order: i = 3 ("1.0.0-2") against j = 4 ("1.0.0-10") must be less, which a text
  // comparison would reverse.
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      const auto order = compare_precedence(parsed(ascending[i]), parsed(ascending[j]));
      EXPECT_EQ(order, i <=> j) << ascending[i] << " vs " << ascending[j];
    }
  }
}

TEST(SemanticVersion, IgnoresBuildMetadataInPrecedence) {
  EXPECT_EQ(compare_precedence(parsed("1.0.0+a"), parsed("1.0.0+b")), std::weak_ordering::equivalent);
  EXPECT_EQ(compare_precedence(parsed("1.0.0-rc.1+a"), parsed("1.0.0-rc.1")), std::weak_ordering::equivalent);
  EXPECT_EQ(compare_precedence(parsed("1.0.0-rc.1+zzz"), parsed("1.0.0")), std::weak_ordering::less);
}

}  // namespace
