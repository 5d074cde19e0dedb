// Version texts read as semantic versions, and the sentence for each fault.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configuration/semantic_version.hpp"

namespace {

using configuration::parse_semantic_version;

// One accepted text with the parts it must yield.
struct Parsed {
  const char* text;
  unsigned long long major, minor, patch;
  const char* pre_release;
  const char* build;
};

TEST(SemanticVersion, ReadsEachPart) {
  // Pre-release identifiers may mix digits, letters and hyphens, as in 0a and x-y. Build metadata
  // may keep leading zeros, as in 007. A major part may reach 18446744073709551615, the largest
  // 64-bit unsigned value.
  const std::vector<Parsed> cases{
      {"0.1.38", 0, 1, 38, "", ""},
      {"10.20.30", 10, 20, 30, "", ""},
      {"1.0.0-alpha", 1, 0, 0, "alpha", ""},
      {"1.0.0-alpha.1.0a.x-y", 1, 0, 0, "alpha.1.0a.x-y", ""},
      {"1.0.0+20130313144700", 1, 0, 0, "", "20130313144700"},
      {"1.0.0-beta+exp.sha.5114f85.007", 1, 0, 0, "beta", "exp.sha.5114f85.007"},
      {"18446744073709551615.0.0", 18446744073709551615ULL, 0, 0, "", ""},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.text);
    auto version = parse_semantic_version(expected.text);
    ASSERT_TRUE(version) << version.error();
    EXPECT_EQ(version->major, expected.major);
    EXPECT_EQ(version->minor, expected.minor);
    EXPECT_EQ(version->patch, expected.patch);
    EXPECT_EQ(version->pre_release, expected.pre_release);
    EXPECT_EQ(version->build, expected.build);
    // text() must rebuild the input exactly, so no part is dropped or normalised.
    EXPECT_EQ(version->text(), expected.text);
  }
}

TEST(SemanticVersion, RefusesWhatIsNotOneAndSaysWhere) {
  // Each fault names the part being read: "1" and "1." both stop in the minor part. A numeric
  // pre-release identifier may not start with zero, though build metadata may. The byte 0xff is
  // shown in hex, and one more than the 64-bit maximum is too large.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "empty string, expected a semantic version"},
      {"0.1", "unexpected end of input while parsing patch version number"},
      {"1", "unexpected end of input while parsing minor version number"},
      {"1.", "unexpected end of input while parsing minor version number"},
      {"v1.2.3", "unexpected character 'v' while parsing major version number"},
      {"1.x.3", "unexpected character 'x' while parsing minor version number"},
      {"1.2.3.4", "unexpected character '.' after patch version number"},
      {" 1.2.3", "unexpected character ' ' while parsing major version number"},
      {"1.2.3 ", "unexpected character ' ' after patch version number"},
      {"01.2.3", "invalid leading zero in major version number"},
      {"1.02.3", "invalid leading zero in minor version number"},
      {"1.2.03", "invalid leading zero in patch version number"},
      {"1.2.3-", "empty identifier segment in pre-release identifier"},
      {"1.2.3-a..b", "empty identifier segment in pre-release identifier"},
      {"1.2.3-01", "invalid leading zero in pre-release identifier"},
      {"1.2.3-a_b", "unexpected character '_' after pre-release identifier"},
      {"1.2.3+", "empty identifier segment in build metadata"},
      {"1.2.3+a+b", "unexpected character '+' after build metadata"},
      {"1.2.3\xff", "unexpected character byte 0xff after patch version number"},
      {"18446744073709551616.0.0", "value of major version number is too large"},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    auto version = parse_semantic_version(text);
    // gtest streams the message only when the assertion fails, that is when a version was parsed,
    // so text() is reached only on a value.
    ASSERT_FALSE(version) << version->text();
    EXPECT_EQ(version.error(), error);
  }
}

}  // namespace
