// Further launcher windows on the GTK platform: New Window (Ctrl+N) in the
// launcher bar, and new_project_window called by a page, open a focused
// launcher window sized like the focused one, whose page finds its start
// object in window.__vantoStart.

#include <gmock/gmock.h>

#include <algorithm>
#include <thread>

#include "e2e_fixture.hpp"

namespace e2e {
namespace {

using support::Json;

const std::string launcher_name = "^vanto\\.app$";

class NewWindowTest : public E2eTest {
 protected:
  // The launcher comes up in `home`, active, with the focus.
  void start_launcher(bool first_start = false) {
    if (!first_start) {
      ASSERT_NO_FATAL_FAILURE(seed_empty_window_state());
    }
    app_ = start_app();
    ASSERT_TRUE(app_);
    launcher_id_ = wait_for_window(launcher_name);
    ASSERT_FALSE(launcher_id_.empty());
    ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", launcher_id_}));
    ASSERT_TRUE(wait_until_focused("launcher")) << "the launcher window never became focused";
  }

  // A control command's value, or {"failed": its error}.
  Json query(const std::string& command, const std::string& window) {
    auto answer = app_->command({{command, window}});
    return answer ? *answer : Json{{"failed", answer.error()}};
  }

  bool wait_until_focused(const std::string& window) { return app_->wait_until_focused(window); }

  // Waits for the launcher page of a new window to load; from `from` on in
  // the program's output.
  bool wait_for_page_loaded(const std::string& label, std::size_t from) {
    return app_->wait_for_loaded(label, from).has_value();
  }

  // The X window named like a launcher that is not among `known`.
  std::string wait_for_new_x_window(const std::vector<std::string>& known) {
    const auto deadline = std::chrono::steady_clock::now() + answer_limit;
    for (;;) {
      for (const auto& id : windows_named(launcher_name)) {
        if (std::ranges::find(known, id) == known.end()) return id;
      }
      if (std::chrono::steady_clock::now() >= deadline) return "";
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // The start object as the page holds it, written out by the page ("null" when it has none).
  std::string start_object(const std::string& webview) {
    auto seen = app_->run_in_page(webview, "return JSON.stringify(window.__vantoStart);");
    EXPECT_TRUE(seen) << seen.error();
    const Json value = seen ? seen->value("value", Json()) : Json();
    return value.is_string() ? value.get<std::string>() : value.dump();
  }

  Json ask_for_window(const std::string& webview, const std::string& arguments) {
    auto answer =
        app_->run_in_page(webview, "return await window.__vantoIpc.invoke('new_project_window', " + arguments + ");");
    EXPECT_TRUE(answer) << answer.error();
    return answer ? *answer : Json();
  }

  void expect_same_client_size(const std::string& id, const std::string& other) {
    auto facts = x_facts(id);
    auto other_facts = x_facts(other);
    ASSERT_TRUE(facts) << facts.error();
    ASSERT_TRUE(other_facts) << other_facts.error();
    EXPECT_EQ(facts->width, other_facts->width);
    EXPECT_EQ(facts->height, other_facts->height);
  }

  AppProcess* app_ = nullptr;
  std::string launcher_id_;
};

TEST_F(NewWindowTest, CtrlNOpensAFocusedLauncherWindowOfTheFocusedOnesSize) {
  ASSERT_NO_FATAL_FAILURE(start_launcher());
  // Not the declared 1100x760: the size must come from the focused window.
  ASSERT_TRUE(x().run_tool("xdotool", {"windowsize", "--sync", launcher_id_, "900", "640"}));
  ASSERT_TRUE(wait_for_inner_size(*app_, "launcher", 900, 640));

  // The launcher page's own report enables New Window; the test only hears
  // the choice, and the page opens the window.
  auto listening = app_->run_in_page("launcher", R"js(
    window.addEventListener('desktop-menu',
                            (event) => window.__vantoIpc.invoke('e2e_report', { menu: event.detail }));
  )js");
  ASSERT_TRUE(listening) << listening.error();

  const std::size_t from = app_->line_count();
  ASSERT_TRUE(x().run_tool("xdotool", {"key", "--clearmodifiers", "ctrl+n"}));
  auto chosen = app_->wait_for_json(
      [](const Json& line) { return line.contains("report") && line["report"].value("menu", "") == "New Window"; },
      answer_limit, from);
  ASSERT_TRUE(chosen) << "the page never heard of the New Window choice";
  EXPECT_EQ((*chosen)["webview"], Json("launcher"));
  ASSERT_TRUE(wait_for_page_loaded("launcher-1", from));

  const std::string id = wait_for_new_x_window({launcher_id_});
  ASSERT_FALSE(id.empty()) << "no second window named vanto.app";
  EXPECT_EQ(query("title", "launcher-1"), Json("vanto.app"));
  EXPECT_EQ(query("inner_size", "launcher-1"), (Json{{"width", 900}, {"height", 640}}));
  ASSERT_NO_FATAL_FAILURE(expect_same_client_size(id, launcher_id_));
  EXPECT_TRUE(wait_until_focused("launcher-1"));
  EXPECT_EQ(query("is_focused", "launcher"), Json(false));
  auto active = x().run_tool("xdotool", {"getactivewindow"});
  ASSERT_TRUE(active) << active.error();
  EXPECT_EQ(*active, id + "\n");
  EXPECT_EQ(start_object("launcher-1"), R"({"action":null,"project":null})");
  // One choice, one window.
  EXPECT_EQ(windows_named(launcher_name).size(), 2u);

  EXPECT_TRUE(wait_for_painted_window(id, 16)) << "the new window stayed blank";
  // For a person to look at: the new launcher window in front, with its bar.
  screenshot("new-launcher-window");
}

TEST_F(NewWindowTest, APageAsksForAnActionAndRepeatedWindowsKeepTheSize) {
  ASSERT_NO_FATAL_FAILURE(start_launcher());
  std::size_t from = app_->line_count();
  EXPECT_EQ(ask_for_window("launcher", "{ action: 'Open Recent\\u2026' }").value("value", Json("no value")),
            Json(nullptr));
  ASSERT_TRUE(wait_for_page_loaded("launcher-1", from));
  EXPECT_EQ(start_object("launcher-1"), "{\"action\":\"Open Recent\u2026\",\"project\":null}");
  const std::string first = wait_for_new_x_window({launcher_id_});
  ASSERT_FALSE(first.empty());
  ASSERT_TRUE(wait_until_focused("launcher-1"));

  // Refused before any window is made.
  EXPECT_EQ(ask_for_window("launcher-1", "{ action: 'close-window' }").value("error", Json("no error")),
            Json("Unknown project action."));

  // The new window, now focused, opens the next with its own size.
  from = app_->line_count();
  EXPECT_EQ(ask_for_window("launcher-1", "{}").value("value", Json("no value")), Json(nullptr));
  ASSERT_TRUE(wait_for_page_loaded("launcher-2", from));
  EXPECT_EQ(query("inner_size", "launcher-2"), query("inner_size", "launcher-1"));
  const std::string second = wait_for_new_x_window({launcher_id_, first});
  ASSERT_FALSE(second.empty());
  ASSERT_NO_FATAL_FAILURE(expect_same_client_size(second, first));
  EXPECT_EQ(windows_named(launcher_name).size(), 3u);
}

TEST_F(NewWindowTest, AMaximizedFocusedWindowGivesAMaximizedWindow) {
  // A first start: the launcher comes up maximized.
  ASSERT_NO_FATAL_FAILURE(start_launcher(true));
  ASSERT_TRUE(wait_for_maximized(launcher_id_, true));
  ASSERT_TRUE(wait_until_focused("launcher"));
  const std::size_t from = app_->line_count();
  EXPECT_EQ(ask_for_window("launcher", "{}").value("value", Json("no value")), Json(nullptr));
  ASSERT_TRUE(wait_for_page_loaded("launcher-1", from));
  const std::string id = wait_for_new_x_window({launcher_id_});
  ASSERT_FALSE(id.empty());
  EXPECT_TRUE(wait_for_maximized(id, true));
}

}  // namespace
}  // namespace e2e
