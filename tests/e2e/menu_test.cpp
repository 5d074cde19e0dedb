// The test menu bar (vanto_e2e_app --menu) on the GTK platform.

#include <gmock/gmock.h>

#include <thread>

#include "e2e_fixture.hpp"

namespace e2e {
namespace {

using support::Json;

// Each test starts the test program with its menu bar, waits for the window named vanto.app and
// activates it, so the keys that xdotool sends reach the menus; app_ and window_ keep what the
// test body needs.
class MenuTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    // If the base setup failed fatally, setup stops here and does not start the program.
    if (HasFatalFailure()) return;
    app_ = start_app({"--menu"});
    ASSERT_TRUE(app_);
    window_ = wait_for_window("^vanto\\.app$");
    ASSERT_FALSE(window_.empty());
    // With --sync, xdotool waits until the window is active, so the first key press cannot land in
    // another window.
    ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", window_}));
  }

  // With --clearmodifiers, xdotool releases any held modifier keys during the press, so only the
  // named combination arrives. The ASSERT returns only from this helper, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void press(const std::string& keys) { ASSERT_TRUE(x().run_tool("xdotool", {"key", "--clearmodifiers", keys})); }

  // The menu choices printed from line `from` on, up to and including the
  // first choice of `until`.
  std::vector<std::string> choices_until(const std::string& until, std::size_t from) {
    std::vector<std::string> choices;
    // If no choice named `until` appears from line `from` on within answer_limit, the list comes
    // back empty. Otherwise it holds, in order, every printed JSON line so far that carries a menu
    // key.
    auto last = app_->wait_for_json([&](const Json& line) { return line.value("menu", "") == until; }, answer_limit,
                                    from);
    if (!last) return choices;
    for (const Json& line : app_->json_lines()) {
      if (line.contains("menu")) choices.push_back(line["menu"].get<std::string>());
    }
    return choices;
  }

  AppProcess* app_ = nullptr;
  std::string window_;
};

TEST_F(MenuTest, AcceleratorsChooseTheirItems) {
  ASSERT_NO_FATAL_FAILURE(press("ctrl+shift+e"));
  EXPECT_TRUE(app_->wait_for_json([](const Json& line) { return line.value("menu", "") == "e2e-item"; }));
  // No menu title has a mnemonic that could take Alt+G first.
  ASSERT_NO_FATAL_FAILURE(press("alt+g"));
  EXPECT_TRUE(app_->wait_for_json([](const Json& line) { return line.value("menu", "") == "e2e-alt"; }));
}

// Ctrl+D is pressed while e2e-disabled is still disabled, so getting exactly {"e2e-item"} shows
// the first press chose nothing. Once the item is enabled, the same keys choose it.
TEST_F(MenuTest, DisabledItemsAcceleratorWaitsUntilTheItemIsEnabled) {
  ASSERT_NO_FATAL_FAILURE(press("ctrl+d"));
  ASSERT_NO_FATAL_FAILURE(press("ctrl+shift+e"));
  EXPECT_EQ(choices_until("e2e-item", 0), std::vector<std::string>{"e2e-item"});

  ASSERT_TRUE(app_->command({{"set_enabled", {{"item", "e2e-disabled"}, {"enabled", true}}}}));
  ASSERT_NO_FATAL_FAILURE(press("ctrl+d"));
  EXPECT_TRUE(app_->wait_for_json([](const Json& line) { return line.value("menu", "") == "e2e-disabled"; }));
}

// When the program checks and unchecks e2e-check itself, no menu line may be printed, so e2e-item
// must be the only choice seen.
TEST_F(MenuTest, StateChangesMadeByTheApplicationAreNotChoices) {
  ASSERT_TRUE(app_->command({{"set_checked", {{"item", "e2e-check"}, {"checked", true}}}}));
  ASSERT_TRUE(app_->command({{"set_checked", {{"item", "e2e-check"}, {"checked", false}}}}));
  ASSERT_NO_FATAL_FAILURE(press("ctrl+shift+e"));
  EXPECT_EQ(choices_until("e2e-item", 0), std::vector<std::string>{"e2e-item"});
}

TEST_F(MenuTest, MenuOpensByMouseAndChoosesByKeyboard) {
  // The bar sits at the top of the window, its first title at the left.
  ASSERT_TRUE(app_->command({{"set_checked", {{"item", "e2e-check"}, {"checked", true}}}}));
  // Point 20,10 inside the window falls on the first menu title. The half-second pause lets the
  // menu open before the screenshot and before Down and Return choose e2e-item.
  ASSERT_TRUE(x().run_tool("xdotool", {"mousemove", "--window", window_, "20", "10", "click", "1"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  screenshot("menu-open");
  ASSERT_NO_FATAL_FAILURE(press("Down"));
  ASSERT_NO_FATAL_FAILURE(press("Return"));
  EXPECT_TRUE(app_->wait_for_json([](const Json& line) { return line.value("menu", "") == "e2e-item"; }));
}

TEST_F(MenuTest, PageSitsBelowTheMenuBar) {
  auto size = app_->command({{"inner_size", "launcher"}});
  ASSERT_TRUE(size) << size.error();
  // The window's inner size is the declared 1100x760. The page is just as wide but shorter,
  // between 700 and 760, because the bar takes the height above it.
  EXPECT_EQ(*size, (Json{{"width", 1100}, {"height", 760}}));
  auto page = app_->run_in_page("launcher", "return [window.innerWidth, window.innerHeight];");
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ((*page)["value"][0], Json(1100));
  EXPECT_LT((*page)["value"][1].get<int>(), 760);
  EXPECT_GT((*page)["value"][1].get<int>(), 700);
}

}  // namespace
}  // namespace e2e
