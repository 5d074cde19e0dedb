#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/temp_dir.hpp"
#include "framework/app.hpp"
#include "framework/window_state/window_state_facility.hpp"

namespace {

using framework::WindowGeometry;
using test_support::HeadlessApp;
using test_support::minimal_context;

// Points the per-user configuration folder at a fresh folder for one test.
class ConfigHome {
 public:
  ConfigHome() {
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    if (previous != nullptr) previous_ = previous;
    setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
  }
  ~ConfigHome() {
    if (previous_) {
      setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }
  std::filesystem::path state_file() const {
    return folder_.path() / test_support::test_identifier / framework::window_state_file_name;
  }

 private:
  test_support::TempDir folder_;
  std::optional<std::string> previous_;
};

framework::Builder builder_with_window_state() {
  framework::Builder builder;
  builder.facility(std::make_unique<framework::WindowStateFacility>());
  return builder;
}

TEST(WindowStateFacility, SavesAtExitAndRestoresByLabelOnTheNextRun) {
  ConfigHome home;
  WindowGeometry saved;
  {
    HeadlessApp first;
    ASSERT_TRUE(first.start(builder_with_window_state(), minimal_context({"main"})));
    auto restored = first.platform().window("main");
    ASSERT_TRUE(restored.has_value());
    EXPECT_FALSE(restored->restored_from.has_value());  // first start: nothing saved yet
    ASSERT_TRUE(first.platform().resize("main", 640, 480));
    ASSERT_TRUE(first.app().window("main")->maximize());
    auto geometry = first.platform().geometry("main");
    ASSERT_TRUE(geometry.has_value());
    saved = *geometry;
    ASSERT_TRUE(first.finish().has_value());
  }
  ASSERT_TRUE(std::filesystem::is_regular_file(home.state_file()));

  HeadlessApp second;
  ASSERT_TRUE(second.start(builder_with_window_state(), minimal_context({"main", "other"})));
  auto main = second.platform().window("main");
  ASSERT_TRUE(main.has_value());
  EXPECT_EQ(main->restored_from, saved);
  EXPECT_TRUE(main->maximized);
  EXPECT_FALSE(second.platform().window("other")->restored_from.has_value());
}

TEST(WindowStateFacility, KeepsTheStateOfAWindowClosedBeforeTheExit) {
  ConfigHome home;
  {
    HeadlessApp run;
    ASSERT_TRUE(run.start(builder_with_window_state(), minimal_context({"closed", "kept"})));
    ASSERT_TRUE(run.platform().resize("closed", 300, 200));
    ASSERT_TRUE(run.platform().request_close("closed").has_value());
    ASSERT_TRUE(run.finish().has_value());
  }
  std::ifstream file(home.state_file());
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto states = framework::window_states_from_json(text);
  ASSERT_TRUE(states.contains("closed"));
  ASSERT_TRUE(states.contains("kept"));
  EXPECT_EQ(states["closed"].width, 300u);
  EXPECT_EQ(states["closed"].height, 200u);
}

TEST(WindowStateFacility, AFailedWriteIsIgnored) {
  ConfigHome home;
  std::filesystem::create_directories(home.state_file());  // a folder where the file should go
  HeadlessApp run;
  ASSERT_TRUE(run.start(builder_with_window_state(), minimal_context({"main"})));
  auto outcome = run.finish();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->exit_code, 0);
  EXPECT_TRUE(std::filesystem::is_directory(home.state_file()));
}

TEST(WindowStateFile, BrokenEntriesAreSkippedAndABrokenFileReadsAsEmpty) {
  auto states = framework::window_states_from_json(
      R"({"good":{"x":1,"y":2,"width":3,"height":4,"maximized":true},"bad":{"x":"one"},"worse":7})");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states["good"], (WindowGeometry{1, 2, 3, 4, true}));
  EXPECT_TRUE(framework::window_states_from_json("{not json").empty());

  auto round_trip = framework::window_states_from_json(framework::window_states_to_json(states));
  EXPECT_EQ(round_trip, states);
}

}  // namespace
