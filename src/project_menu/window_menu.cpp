#include "project_menu/window_menu.hpp"

#include <string_view>
#include <unordered_set>

#include "project_menu/menus.hpp"
#include "window_vocabulary/labels.hpp"

namespace project_menu {

namespace {

using framework::App;
using framework::Label;

// Sets each item to what the report asks, touching only items that differ.
framework::Status apply_items(const App& app, const MenuSet& set, const ReportedItems& wanted) {
  const std::unordered_set<std::string_view> enabled(wanted.enabled.begin(), wanted.enabled.end());
  const std::unordered_set<std::string_view> checked(wanted.checked.begin(), wanted.checked.end());
  auto& bar = *set.bar;
  for (const auto& [label, entry] : set.items) {
    TRY_ASSIGN(auto state, bar.state(entry.id));
    const bool want_enabled = enabled.contains(label);
    if (state.enabled != want_enabled) TRY(app.set_menu_item_enabled(bar, entry.id, want_enabled));
    if (entry.kind != MenuEntry::Kind::check) continue;
    const bool want_checked = checked.contains(label);
    if (state.checked != want_checked) TRY(app.set_menu_item_checked(bar, entry.id, want_checked));
  }
  return support::ok();
}

// Windows without a bar of their own show the application bar, which is the
// launcher bar, so they are left alone when that is the bar wanted.
void show_bar(const App& app, const Label& window, const MenuSet& set) {
  auto target = app.window(window);
  if (!target) return;
  auto shown = target->menu();
  if (shown && shown->id() == set.bar->id()) return;
  (void)target->set_menu(set.bar);
}

bool is_focused(const App& app, const Label& window) {
  auto target = app.window(window);
  return target && target->is_focused().value_or(false);
}

}  // namespace

void apply_window_menu(const App& app, const Label& window) {
  auto menus = app.state<Menus>();
  if (!menus) return;
  Label source;
  ReportedItems wanted;
  {
    auto state = detail::lock_menu_state(*menus);
    source = state->menu_source(window);
    if (auto found = state->states.find(source); found != state->states.end()) wanted = found->second;
  }
  const MenuSet& set = menus->bar_for_source(source);
  // One trip to the UI thread for the whole application, not one per item.
  (void)app.run_on_ui([&] {
    (void)apply_items(app, set, wanted);
    show_bar(app, window, set);
  });
}

void set_menu_source(const App& app, const Label& window, const Label& webview) {
  auto menus = detail::installed_menus(app);
  detail::lock_menu_state(*menus)->sources.insert_or_assign(window, webview);
  if (is_focused(app, window)) apply_window_menu(app, window);
}

void forget_window_menu(const App& app, const Label& window) {
  auto menus = detail::installed_menus(app);
  auto state = detail::lock_menu_state(*menus);
  if (auto found = state->sources.find(window); found != state->sources.end()) {
    state->states.erase(found->second);
    state->sources.erase(found);
  }
  state->states.erase(window);
}

framework::Status update_menu(const framework::Webview& caller, const App& app, std::vector<std::string> enabled,
                              std::vector<std::string> checked) {
  const Label& label = caller.label();
  if (!window_vocabulary::is_launcher_label(label) && !window_vocabulary::is_editor_label(label) &&
      !window_vocabulary::is_cloud_label(label)) {
    return support::fail("Unknown menu source");
  }
  TRY_ASSIGN(framework::Window window, caller.window());
  auto menus = detail::installed_menus(app);
  Label source;
  {
    TRY_ASSIGN(auto state, menus->menu_state.lock());
    state->states.insert_or_assign(label, ReportedItems{std::move(enabled), std::move(checked)});
    source = state->menu_source(window.label());
  }
  // A web view that does not drive its window, or a window in the
  // background, only leaves its report for the next application.
  if (source == label && window.is_focused().value_or(false)) apply_window_menu(app, window.label());
  return support::ok();
}

}  // namespace project_menu
