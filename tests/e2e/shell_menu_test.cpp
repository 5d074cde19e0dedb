// The shell's native menus on the GTK platform: the launcher bar, item states
// the page reports through update_menu, choices reaching the page as
// `desktop-menu` events, the editor bar of a project web view, and the
// keyboard-shortcut list of the Help menu.

#include <gmock/gmock.h>

#include <thread>

#include "common/eventually.hpp"
#include "e2e_fixture.hpp"

namespace e2e {
namespace {

using support::Json;
using ::testing::UnorderedElementsAre;
using Choices = std::vector<std::string>;

class ShellMenuTest : public RunningAppTest {
 protected:
  void SetUp() override {
    RunningAppTest::SetUp();
    if (HasFatalFailure()) return;
    window_ = wait_for_window("^vanto\\.app$");
    ASSERT_FALSE(window_.empty());
    ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", window_}));
    ASSERT_NO_FATAL_FAILURE(wait_until_focused());
    ASSERT_NO_FATAL_FAILURE(take_over_the_page());
    ASSERT_NO_FATAL_FAILURE(listen_for_choices("launcher"));
  }

  // The launcher page reports its own items and acts on choices. Once its
  // start is over (the update check at load has come back), its commands are
  // cut off, so that the items and choices here are the test's alone.
  void take_over_the_page() {
    auto cut = app_->run_in_page("launcher", R"js(
      const checking = () => document.getElementById('check-updates').getAttribute('aria-disabled') === 'true';
      while (checking()) await new Promise((resolve) => setTimeout(resolve, 50));
      window.__VANTO__.core.invoke = () => new Promise(() => {});
      return true;
    )js");
    ASSERT_TRUE(cut) << cut.error();
  }

  // The window manager has activated the window before GTK hears of it; a bar
  // follows the window the application believes focused.
  void wait_until_focused() {
    const auto deadline = std::chrono::steady_clock::now() + answer_limit;
    for (;;) {
      auto focused = app_->command({{"is_focused", "launcher"}});
      if (focused && *focused == Json(true)) return;
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the launcher window never became focused";
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // The page reports each `desktop-menu` event it gets: {"menu": <detail>}.
  void listen_for_choices(const std::string& webview) {
    auto listening = app_->run_in_page(webview, R"js(
      window.addEventListener('desktop-menu',
                              (event) => window.__vantoIpc.invoke('e2e_report', { menu: event.detail }));
    )js");
    ASSERT_TRUE(listening) << listening.error();
  }

  // The page tells the shell which items it wants enabled and checked.
  void report_items(const std::string& webview, const Choices& enabled, const Choices& checked = {}) {
    const Json items{{"enabled", enabled}, {"checked", checked}};
    auto answer = app_->run_in_page(
        webview, "return await window.__vantoIpc.invoke('update_menu', " + support::dump_json(items) + ");");
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_EQ(answer->value("value", Json("no value")), Json(nullptr)) << *answer;
  }

  void press(const std::string& keys) { ASSERT_TRUE(x().run_tool("xdotool", {"key", "--clearmodifiers", keys})); }

  // Presses `keys` until `webview` is told of `label`. A key goes to the
  // window the window manager has focused at that moment, and openbox has
  // been seen to take the focus away for an instant, so that a key went
  // nowhere: a key that chose nothing is pressed again once the window has
  // the focus back. One that did choose is never pressed twice, and the
  // choices are still compared whole afterwards.
  void press_for_choice(const std::string& keys, const std::string& webview, const std::string& label) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      ASSERT_NO_FATAL_FAILURE(wait_until_focused());
      const std::size_t from = app_->line_count();
      ASSERT_NO_FATAL_FAILURE(press(keys));
      auto chosen = app_->wait_for_json([&](const Json& line) { return is_choice(line, webview, label); },
                                        std::chrono::seconds(10), from);
      if (chosen) return;
    }
    FAIL() << keys << " never chose " << label << " in " << webview;
  }

  // The choices `webview` was told of, once each of `awaited` has come (or
  // the limit has passed). The page reports each choice with a command of its
  // own, and commands may be answered in any order: compare them unordered.
  Choices choices_once(const std::string& webview, const Choices& awaited) {
    for (const std::string& label : awaited) {
      (void)app_->wait_for_json([&](const Json& line) { return is_choice(line, webview, label); });
    }
    Choices seen;
    for (const Json& line : app_->json_lines()) {
      if (line.value("webview", "") == webview && line.contains("report") && line["report"].contains("menu")) {
        seen.push_back(line["report"]["menu"].get<std::string>());
      }
    }
    return seen;
  }

  // The menu the bar has open, other than `other`: GTK shows an open menu in
  // a window of its own, named after the program. Empty when none opens.
  std::string open_menu(const std::string& other = "") {
    std::string found;
    (void)test_support::eventually(
        [&] {
          for (const std::string& id : windows_named("^vanto_e2e_app$")) {
            if (id != other) found = id;
          }
          return !found.empty();
        },
        answer_limit);
    return found;
  }

  static bool is_choice(const Json& line, const std::string& webview, const std::string& label) {
    return line.value("webview", "") == webview && line.contains("report") && line["report"].value("menu", "") == label;
  }

  std::string window_;
};

const std::string open_project = "Open Project\u2026";

TEST_F(ShellMenuTest, LauncherBarIsShownAboveThePage) {
  auto size = app_->command({{"inner_size", "launcher"}});
  ASSERT_TRUE(size) << size.error();
  auto page = app_->run_in_page("launcher", "return [window.innerWidth, window.innerHeight];");
  ASSERT_TRUE(page) << page.error();
  const Json& inner = (*page)["value"];
  EXPECT_EQ(inner[0], (*size)["width"]);
  const int bar_height = (*size)["height"].get<int>() - inner[1].get<int>();
  EXPECT_GT(bar_height, 10);
  EXPECT_LT(bar_height, 60);
  EXPECT_TRUE(wait_for_painted_window(window_, 16));
  // For a person to look at: File, Edit, View, ... Help above the page.
  screenshot("launcher-menu-bar");
}

TEST_F(ShellMenuTest, ItemsWaitForThePageToEnableThem) {
  // Nothing enabled: Ctrl+N chooses nothing.
  ASSERT_NO_FATAL_FAILURE(report_items("launcher", {}));
  ASSERT_NO_FATAL_FAILURE(press("ctrl+n"));
  ASSERT_NO_FATAL_FAILURE(report_items("launcher", {open_project}));
  ASSERT_NO_FATAL_FAILURE(press_for_choice("ctrl+o", "launcher", open_project));
  EXPECT_THAT(choices_once("launcher", {open_project}), UnorderedElementsAre(open_project));

  // Each report replaces the last: Open Project is disabled again.
  ASSERT_NO_FATAL_FAILURE(report_items("launcher", {"New Window"}));
  ASSERT_NO_FATAL_FAILURE(press("ctrl+o"));
  ASSERT_NO_FATAL_FAILURE(press_for_choice("ctrl+n", "launcher", "New Window"));
  EXPECT_THAT(choices_once("launcher", {"New Window"}), UnorderedElementsAre(open_project, "New Window"));
}

TEST_F(ShellMenuTest, CheckedStatesTheShellSetsAreNotChoices) {
  ASSERT_NO_FATAL_FAILURE(report_items("launcher", {"Glyphs", "New Window"}, {"Glyphs"}));
  ASSERT_NO_FATAL_FAILURE(report_items("launcher", {"Glyphs", "New Window"}, {}));
  ASSERT_NO_FATAL_FAILURE(press_for_choice("alt+g", "launcher", "Glyphs"));
  ASSERT_NO_FATAL_FAILURE(press_for_choice("ctrl+n", "launcher", "New Window"));
  EXPECT_THAT(choices_once("launcher", {"Glyphs", "New Window"}), UnorderedElementsAre("Glyphs", "New Window"));
}

TEST_F(ShellMenuTest, MenuOpensByMouseAndChoosesByKeyboard) {
  ASSERT_NO_FATAL_FAILURE(report_items("launcher", {"New Window"}, {}));
  // The bar sits at the top of the window, "File" at its left.
  ASSERT_TRUE(x().run_tool("xdotool", {"mousemove", "--window", window_, "20", "10", "click", "1"}));
  const std::string file_menu = open_menu();
  ASSERT_FALSE(file_menu.empty()) << "the click opened no menu";
  EXPECT_TRUE(wait_for_painted_window(file_menu, 4));
  screenshot("launcher-menu-open");
  ASSERT_NO_FATAL_FAILURE(press("Down"));
  ASSERT_NO_FATAL_FAILURE(press("Return"));
  EXPECT_THAT(choices_once("launcher", {"New Window"}), UnorderedElementsAre("New Window"));
}

TEST_F(ShellMenuTest, KeyboardShortcutsShowsTheShortcutList) {
  ASSERT_NO_FATAL_FAILURE(report_items("launcher", {"Keyboard Shortcuts"}));
  // F10 opens the first menu; Left goes round to the last, Help, whose first
  // item is the list.
  ASSERT_NO_FATAL_FAILURE(press("F10"));
  const std::string file_menu = open_menu();
  ASSERT_FALSE(file_menu.empty()) << "F10 opened no menu";
  ASSERT_NO_FATAL_FAILURE(press("Left"));
  const std::string help_menu = open_menu(file_menu);
  ASSERT_FALSE(help_menu.empty()) << "Left opened no other menu";
  EXPECT_TRUE(wait_for_painted_window(help_menu, 4));
  screenshot("help-menu-open");
  ASSERT_NO_FATAL_FAILURE(press("Down"));
  ASSERT_NO_FATAL_FAILURE(press("Return"));
  const std::string box = wait_for_window("^Keyboard Shortcuts$");
  ASSERT_FALSE(box.empty()) << "no message box titled Keyboard Shortcuts";
  EXPECT_TRUE(wait_for_painted_window(box, 16)) << "the message box stayed blank";
  screenshot("keyboard-shortcuts");
  // Its one button, OK, closes it.
  ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", box}));
  ASSERT_NO_FATAL_FAILURE(press("Return"));
  const auto deadline = std::chrono::steady_clock::now() + answer_limit;
  while (!windows_named("^Keyboard Shortcuts$").empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(windows_named("^Keyboard Shortcuts$").empty());
  // The shell answers this item itself: the page is not told.
  for (const Json& line : app_->json_lines()) {
    EXPECT_FALSE(line.contains("report") && line["report"].contains("menu")) << line;
  }
}

TEST_F(ShellMenuTest, ProjectWebViewDrivingTheWindowGivesItTheEditorBar) {
  ASSERT_NO_FATAL_FAILURE(add_page_child(*app_, "editor-1", 600, 400));
  ASSERT_NO_FATAL_FAILURE(listen_for_choices("editor-1"));
  ASSERT_NO_FATAL_FAILURE(report_items("launcher", {"New Window"}));
  ASSERT_NO_FATAL_FAILURE(report_items("editor-1", {"Undo", "New Window"}));

  // The launcher bar has no Undo: Ctrl+Z chooses nothing.
  ASSERT_NO_FATAL_FAILURE(press("ctrl+z"));
  ASSERT_NO_FATAL_FAILURE(press_for_choice("ctrl+n", "launcher", "New Window"));
  EXPECT_THAT(choices_once("launcher", {"New Window"}), UnorderedElementsAre("New Window"));

  ASSERT_NO_FATAL_FAILURE(wait_until_focused());
  ASSERT_TRUE(app_->command({{"menu_source", {{"window", "launcher"}, {"webview", "editor-1"}}}}));
  ASSERT_NO_FATAL_FAILURE(press_for_choice("ctrl+z", "editor-1", "Undo"));
  ASSERT_NO_FATAL_FAILURE(press_for_choice("ctrl+n", "editor-1", "New Window"));
  EXPECT_THAT(choices_once("editor-1", {"Undo", "New Window"}), UnorderedElementsAre("Undo", "New Window"));
  EXPECT_THAT(choices_once("launcher", {"New Window"}), UnorderedElementsAre("New Window"));
  // For a person to look at: the editor bar's Edit menu, with Undo enabled.
  ASSERT_TRUE(x().run_tool("xdotool", {"mousemove", "--window", window_, "59", "10", "click", "1"}));
  const std::string edit_menu = open_menu();
  ASSERT_FALSE(edit_menu.empty()) << "the click opened no menu";
  EXPECT_TRUE(wait_for_painted_window(edit_menu, 4));
  screenshot("editor-edit-menu");
  ASSERT_NO_FATAL_FAILURE(press("Escape"));
}

}  // namespace
}  // namespace e2e
