// Labels of windows and web views, and how they hang together.

#include <gtest/gtest.h>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"

namespace {

using test_support::HeadlessApp;
using test_support::minimal_context;
using Labels = std::vector<std::string>;

// Collects label() of each handle in order, for window and web view handles alike.
template <class Handle>
Labels labels_of(const std::vector<Handle>& handles) {
  Labels labels;
  for (const auto& handle : handles) labels.push_back(handle.label());
  return labels;
}

framework::WebviewConfig child_config(std::string label) {
  framework::WebviewConfig config;
  config.url = "app://localhost/" + label + ".html";
  config.label = std::move(label);
  return config;
}

class RegistryTest : public ::testing::Test {
 protected:
  // Every test starts with windows "main" and "tools" and no facilities or setup hook.
  void SetUp() override { ASSERT_TRUE(harness.start(framework::Builder(), minimal_context({"main", "tools"}))); }

  const framework::App& app() { return harness.app(); }

  HeadlessApp harness;
};

// Window and web view labels share one namespace: a window label cannot be reused for a child web
// view, and a child's label "side" blocks a new window "side"; the platform still has only the two
// starting windows.
TEST_F(RegistryTest, ALabelIsTakenOnceAcrossWindowsAndWebviews) {
  framework::WindowConfig again;
  again.label = "tools";
  EXPECT_EQ(app().create_window(again).error(), "a window or web view with the label `tools` already exists");
  auto main = app().window("main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->add_child(child_config("tools"), {}, {}).error(),
            "a window or web view with the label `tools` already exists");
  ASSERT_TRUE(main->add_child(child_config("side"), {}, {}));
  framework::WindowConfig side_window;
  side_window.label = "side";
  EXPECT_FALSE(app().create_window(side_window));
  EXPECT_EQ(harness.platform().windows(), (Labels{"main", "tools"}));
}

// A window's web views start with its own main web view, which carries the window's label,
// followed by its children; window("side") is empty because "side" is only a web view.
TEST_F(RegistryTest, WindowsAndWebviewsFindEachOther) {
  auto main = app().window("main");
  ASSERT_TRUE(main->add_child(child_config("side"), {10, 0}, {100, 100}));
  EXPECT_EQ(labels_of(main->webviews()), (Labels{"main", "side"}));
  EXPECT_EQ(labels_of(app().window("tools")->webviews()), Labels{"tools"});
  EXPECT_EQ(app().webview("side")->window()->label(), "main");
  EXPECT_EQ(app().webview("tools")->window()->label(), "tools");
  EXPECT_EQ(labels_of(app().windows()), (Labels{"main", "tools"}));
  EXPECT_EQ(labels_of(app().webviews()), (Labels{"main", "side", "tools"}));
  EXPECT_FALSE(app().window("side").has_value());
  EXPECT_FALSE(app().webview("nowhere").has_value());
}

// before is a snapshot taken while "side" was open and still lists it after the close. The old
// side handle then fails every call with "webview not found".
TEST_F(RegistryTest, AClosedChildIsForgottenWhileEarlierSnapshotsStay) {
  auto main = app().window("main");
  auto side = main->add_child(child_config("side"), {}, {});
  ASSERT_TRUE(side);
  const auto before = app().webviews();

  ASSERT_TRUE(side->close());
  EXPECT_FALSE(app().webview("side").has_value());
  EXPECT_EQ(labels_of(main->webviews()), Labels{"main"});
  EXPECT_EQ(harness.platform().webviews(), (Labels{"main", "tools"}));
  EXPECT_EQ(labels_of(before), (Labels{"main", "side", "tools"}));
  EXPECT_EQ(side->eval("1").error(), "webview not found: side");
  EXPECT_EQ(side->window().error(), "webview not found: side");
  // The label is free again.
  EXPECT_TRUE(main->add_child(child_config("side"), {}, {}));

  // A window's own web view cannot be closed alone; it goes only with its window.
  EXPECT_EQ(app().webview("main")->close().error(), "the web view `main` closes with its window");
}

// Whether a web view's page loaded follows its latest finished load, and a
// label used again starts over.
TEST_F(RegistryTest, AWebviewHasLoadedAPageWhileItsLatestLoadSucceeded) {
  auto main = app().window("main");
  auto side = main->add_child(child_config("side"), {}, {});
  ASSERT_TRUE(side);
  EXPECT_FALSE(side->has_loaded_page()) << "before any load finished";

  struct Load {
    const char* webview;
    bool succeeded;
    bool side_loaded;
    bool main_loaded;
  };
  // Each row is one finished load and the expected state of both web views afterwards. For
  // example, the failed second "side" load turns side back to false, and main stays true once its
  // own load succeeds.
  const std::vector<Load> loads = {
      {"side", true, true, false},
      {"side", false, false, false},
      {"main", true, false, true},
      {"side", true, true, true},
  };
  for (const auto& load : loads) {
    SCOPED_TRACE(std::string(load.webview) + (load.succeeded ? " succeeded" : " failed"));
    ASSERT_TRUE(harness.platform().finish_page_load(load.webview, load.succeeded));
    EXPECT_EQ(side->has_loaded_page(), load.side_loaded);
    EXPECT_EQ(app().webview("main")->has_loaded_page(), load.main_loaded);
  }

  ASSERT_TRUE(side->close());
  // After the close, the old handle reports false, and a new web view with the same label starts
  // at false too.
  EXPECT_FALSE(side->has_loaded_page());
  auto again = main->add_child(child_config("side"), {}, {});
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->has_loaded_page());
}

// Destroying "main" from the platform also removes its child "side"; "tools" is untouched and its
// title equals its label.
TEST_F(RegistryTest, ADestroyedWindowTakesItsWebviewsAlong) {
  ASSERT_TRUE(app().window("main")->add_child(child_config("side"), {}, {}));
  ASSERT_TRUE(harness.platform().destroy("main"));
  EXPECT_FALSE(app().window("main").has_value());
  EXPECT_FALSE(app().webview("side").has_value());
  EXPECT_EQ(labels_of(app().webviews()), Labels{"tools"});
  EXPECT_EQ(app().window("tools")->title(), "tools");
}

}  // namespace
