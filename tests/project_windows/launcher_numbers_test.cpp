// The launcher counter from the start of a run. A program of its own: the
// counter is process-wide, and this must be the run's first launcher window.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "launcher_fixture.hpp"
#include "project_windows/label_counters.hpp"

namespace project_windows_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(LauncherNumbers, TheFirstWindowIsLauncher1AndEveryAttemptUsesUpItsNumber) {
  LauncherApp launcher;
  ASSERT_NO_FATAL_FAILURE(launcher.start());

  auto before = launcher.platform().windows();
  ASSERT_TRUE(launcher.open());
  EXPECT_THAT(launcher.windows_since(before), ElementsAre("launcher-1"));

  before = launcher.platform().windows();
  EXPECT_FALSE(launcher.open(std::nullopt, "/fonts/\xFF.ufo"));
  launcher.platform().fail("create_window", std::nullopt, "no window");
  EXPECT_FALSE(launcher.open());
  EXPECT_THAT(launcher.windows_since(before), IsEmpty());

  ASSERT_TRUE(launcher.open());
  EXPECT_THAT(launcher.windows_since(before), ElementsAre("launcher-4"));

  // The editor counter is a second one, untouched by the launcher windows.
  EXPECT_EQ(project_windows::next_editor_label(), "editor-1");
  EXPECT_EQ(project_windows::next_editor_label(), "editor-2");
}

}  // namespace
}  // namespace project_windows_test
