#include "window_vocabulary/labels.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Labels, LauncherLabelsAreLauncherOrLauncherDashDigits) {
  struct Case {
    const char* label;
    bool launcher;
  };
  const Case cases[] = {
      {"launcher", true},
      {"launcher-12", true},
      {"launcher-007", true},
      {"launcher-", false},
      {"launcher-1a", false},
      {"launcher12", false},
      {"Launcher", false},
      {"launcher-1 ", false},
      {"launcher-x", false},
      {"editor-1", false},
      {"", false},
      {"launcher-\xd9\xa1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(window_vocabulary::is_launcher_label(c.label), c.launcher) << c.label;
}

TEST(Labels, EditorAndCloudLabelsArePrefixesWithCase) {
  EXPECT_TRUE(window_vocabulary::is_editor_label("editor-"));
  EXPECT_TRUE(window_vocabulary::is_editor_label("editor-3"));
  EXPECT_FALSE(window_vocabulary::is_editor_label("editor"));
  EXPECT_FALSE(window_vocabulary::is_editor_label("Editor-3"));
  EXPECT_TRUE(window_vocabulary::is_cloud_label("cloud-"));
  EXPECT_TRUE(window_vocabulary::is_cloud_label("cloud-abc"));
  EXPECT_FALSE(window_vocabulary::is_cloud_label("Cloud-abc"));
  EXPECT_FALSE(window_vocabulary::is_cloud_label("cloud"));
}

}  // namespace
