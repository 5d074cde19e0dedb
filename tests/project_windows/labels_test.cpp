/*
 * Checks the label predicates of project_windows against sample strings, including edge cases of
 * case, prefix and suffix.
 */
#include "project_windows/labels.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Labels, LauncherLabelsAreLauncherOrLauncherDashDigits) {
  struct Case {
    const char* label;
    bool launcher;
  };
  // Only "launcher" or "launcher-" followed by digits passes, and leading zeros are allowed. An
  // empty digit part, letters, a trailing space, a missing dash and the non-ASCII bytes are
  // refused.
  const Case cases[] = {
      {"launcher", true},     {"launcher-12", true},  {"launcher-007", true}, {"launcher-", false},
      {"launcher-1a", false}, {"launcher12", false},  {"Launcher", false},    {"launcher-1 ", false},
      {"launcher-x", false},  {"editor-1", false},    {"", false},            {"launcher-\xd9\xa1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(project_windows::is_launcher_label(c.label), c.launcher) << c.label;
}

// Only the case-sensitive prefix with its dash counts, and the bare prefix itself passes.
TEST(Labels, EditorAndCloudLabelsArePrefixesWithCase) {
  EXPECT_TRUE(project_windows::is_editor_label("editor-"));
  EXPECT_TRUE(project_windows::is_editor_label("editor-3"));
  EXPECT_FALSE(project_windows::is_editor_label("editor"));
  EXPECT_FALSE(project_windows::is_editor_label("Editor-3"));
  EXPECT_TRUE(project_windows::is_cloud_label("cloud-"));
  EXPECT_TRUE(project_windows::is_cloud_label("cloud-abc"));
  EXPECT_FALSE(project_windows::is_cloud_label("Cloud-abc"));
  EXPECT_FALSE(project_windows::is_cloud_label("cloud"));
}

}  // namespace
