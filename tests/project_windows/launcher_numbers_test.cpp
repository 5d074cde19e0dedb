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
  ASSERT_EQ(text_of(launcher.open()), "ok");
  EXPECT_THAT(launcher.windows_since(before), ElementsAre("launcher-1"));

  before = launcher.platform().windows();
  EXPECT_EQ(text_of(launcher.open(std::nullopt, "/fonts/\xFF.ufo")), "path contains invalid UTF-8 characters");
  launcher.platform().fail("create_window", std::nullopt, "no window");
  EXPECT_EQ(text_of(launcher.open()), "no window");
  EXPECT_THAT(launcher.windows_since(before), IsEmpty());

  ASSERT_EQ(text_of(launcher.open()), "ok");
  EXPECT_THAT(launcher.windows_since(before), ElementsAre("launcher-4"));

  // The editor counter is a second one, untouched by the launcher windows.
  EXPECT_EQ(project_windows::next_editor_label(), "editor-1");
  EXPECT_EQ(project_windows::next_editor_label(), "editor-2");
}

}  // namespace
}  // namespace project_windows_test
