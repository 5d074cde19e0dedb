/*
 * Tests check_signed_version, which finds the version entry in a trusted comment and compares it
 * with the version the update server announced. Entries may be separated by spaces or tabs and may
 * have blanks around them. Exactly one "version:" entry must be present, and its value must match
 * the announced text exactly.
 */
#include "framework/updater/signed_version.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using framework::updater::check_signed_version;

TEST(SignedVersion, AcceptsExactlyOneEntryNamingTheAnnouncedVersion) {
  for (const std::string comment :
       {"version:0.1.39", "timestamp:1767225600 file:vanto.run version:0.1.39",
        "timestamp:1767225600\tfile:vanto.run\tversion:0.1.39\thashed", "  version:0.1.39  "}) {
    auto checked = check_signed_version(comment, "0.1.39");
    EXPECT_TRUE(checked.has_value()) << comment << ": " << checked.error();
  }
  EXPECT_TRUE(check_signed_version("version:1.0.0-rc.1+build.5", "1.0.0-rc.1+build.5").has_value());
}

TEST(SignedVersion, RefusesAMissingOtherOrAmbiguousVersion) {
  struct Case {
    std::string comment;
    std::string reason;
  };
  // A space after the colon leaves an empty version, so the error reads "is for version ,".
  // "0.1.390" and pre-release or build suffixes count as different text, and a repeated entry is
  // refused even when both entries agree.
  const std::vector<Case> cases = {
      {"timestamp:1767225600\tfile:vanto.run\thashed", "does not state its version"},
      {"", "does not state its version"},
      {"myversion:0.1.39", "does not state its version"},
      {"version: 0.1.39", "is for version , but the update server announced version 0.1.39"},
      {"version:0.1.40", "is for version 0.1.40, but the update server announced version 0.1.39"},
      {"version:0.1.39-rc.1", "is for version 0.1.39-rc.1"},
      {"version:0.1.39+build.2", "is for version 0.1.39+build.2"},
      {"version:0.1.390", "is for version 0.1.390"},
      {"version:0.1.39 version:0.1.40", "more than one version"},
      {"version:0.1.39 version:0.1.39", "more than one version"},
  };
  for (const Case& c : cases) {
    auto checked = check_signed_version(c.comment, "0.1.39");
    ASSERT_FALSE(checked.has_value()) << "\"" << c.comment << "\" was accepted";
    EXPECT_THAT(checked.error(), testing::HasSubstr(c.reason)) << c.comment;
  }
}

}  // namespace
