/*
 * Implements the MenuFixture helpers over a headless test harness. start builds an application
 * whose setup hook installs the menus, runs it with the shell's run-event handler and checks that
 * the Menus state exists; the other helpers rely on that state being present. report runs
 * update_menu on the UI thread as the calling page would, and open_project adds a child web view
 * and then makes it the window's menu source. The query helpers read the platform's recorded bars,
 * item states and scripts, turning a failed query into a test failure plus an empty answer so a
 * test keeps running.
 */
#include "menu_fixture.hpp"

#include "common/headless/minimal_context.hpp"
#include "project_menu/install_menus.hpp"
#include "project_menu/window_menu.hpp"
#include "shell/run_events.hpp"

namespace project_menu_test {

void MenuFixture::start(std::vector<Label> windows) {
  framework::Builder builder;
  builder.setup([](const framework::App& app) { return project_menu::install_menus(app); });
  auto started =
      harness_.start(std::move(builder), test_support::minimal_context(std::move(windows)), shell::handle_run_event);
  ASSERT_TRUE(started) << started.error();
  // menus() dereferences this pointer without a check, so a missing state is caught once here.
  ASSERT_NE(app().state<project_menu::Menus>(), nullptr) << "the setup hook did not install the menus";
}

project_menu::Menus& MenuFixture::menus() const { return *app().state<project_menu::Menus>(); }

project_menu::MenuState MenuFixture::menu_state() const {
  // The lock can fail, for example when poisoned; the failure is recorded and an empty MenuState
  // is returned, otherwise a copy of the locked state.
  auto state = menus().menu_state.lock();
  EXPECT_TRUE(state) << state.error();
  return state ? **state : project_menu::MenuState{};
}

framework::Status MenuFixture::report(const Label& webview, Labels enabled, Labels checked) {
  auto caller = app().webview(webview);
  // An unknown web view fails here with its name, before update_menu is ever called.
  if (!caller) return support::fail("no web view " + webview);
  const framework::App& application = app();
  return application.run_on_ui(
      [&] { return project_menu::update_menu(*caller, application, std::move(enabled), std::move(checked)); });
}

void MenuFixture::open_project(const Label& window, const Label& webview) {
  auto host = app().window(window);
  ASSERT_TRUE(host.has_value()) << window;
  framework::WebviewConfig config;
  config.label = webview;
  config.url = "about:blank";
  // The project web view covers an 800 by 600 area at the window's origin.
  auto added = host->add_child(std::move(config), {0, 0}, {800, 600});
  ASSERT_TRUE(added) << added.error();
  // Setting the source after the view exists mirrors the order of a command task; when the window
  // is focused, the editor bar appears at once.
  project_menu::set_menu_source(app(), window, webview);
}

void MenuFixture::focus(const Label& window) {
  auto focused = platform().focus(window);
  ASSERT_TRUE(focused) << focused.error();
}

std::optional<std::string> MenuFixture::shown_bar(const Label& window) const {
  auto bar = platform().menu_bar(window);
  // Both a failed query and a window with no bar, a null pointer, answer nullopt.
  if (!bar || *bar == nullptr) return std::nullopt;
  return (*bar)->id();
}

namespace {

// Reads the item set of whichever bar the window shows, the editor set when its id is "editor" and
// the launcher set otherwise, queries each item's platform state by its id, and keeps the labels
// that `wanted` accepts, in the set's iteration order.
template <class Wanted>
std::vector<Label> items_where(const test_support::HeadlessApp& harness, const project_menu::Menus& menus,
                               const Label& window, Wanted wanted) {
  std::vector<Label> found;
  auto bar = harness.platform().menu_bar(window);
  // No bar means no items, so an empty list rather than a failure.
  if (!bar || *bar == nullptr) return found;
  const auto& set = (*bar)->id() == "editor" ? menus.editor_bar : menus.launcher_bar;
  for (const auto& [label, entry] : set.items) {
    auto state = harness.platform().menu_item_state(window, entry.id);
    EXPECT_TRUE(state) << entry.id;
    if (state && wanted(*state)) found.push_back(label);
  }
  return found;
}

}  // namespace

std::vector<Label> MenuFixture::enabled_items(const Label& window) const {
  return items_where(harness_, menus(), window, [](const framework::menu::ItemState& state) { return state.enabled; });
}

std::vector<Label> MenuFixture::checked_items(const Label& window) const {
  return items_where(harness_, menus(), window,
                     [](const framework::menu::ItemState& state) { return state.checked.value_or(false); });
}

std::vector<std::string> MenuFixture::scripts(const Label& webview) const {
  auto evaluated = platform().evaluated_scripts(webview);
  EXPECT_TRUE(evaluated) << evaluated.error();
  // A failed query is recorded and read as no scripts at all.
  return evaluated.value_or(std::vector<std::string>{});
}

}  // namespace project_menu_test
