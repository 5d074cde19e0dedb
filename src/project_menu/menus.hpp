#pragma once

// The module's shared state: both bars, and under one lock which web view
// drives each window's menu and what each web view asked for.
//
// The lock is a leaf: it is held for map work only, never across a window,
// web view or menu call, so the UI thread may take it plainly.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/app.hpp"
#include "project_menu/menu_bar.hpp"
#include "support/poison_mutex.hpp"

namespace project_menu {

// What a page reported, as it sent it: order and duplicates kept, only
// membership counts.
struct ReportedItems {
  std::vector<std::string> enabled;
  std::vector<std::string> checked;
  friend bool operator==(const ReportedItems&, const ReportedItems&) = default;
};

struct MenuState {
  // Window label -> the web view that drives its menu. No entry: the
  // window's own launcher page.
  std::unordered_map<framework::Label, framework::Label> sources;
  // Web view label -> its last report.
  std::unordered_map<framework::Label, ReportedItems> states;

  // The web view whose reports and choices count for the window.
  framework::Label menu_source(const framework::Label& window) const;
};

struct Menus {
  Menus(MenuSet launcher, MenuSet editor) : launcher_bar(std::move(launcher)), editor_bar(std::move(editor)) {}

  // Fixed once built, so read without the lock.
  const MenuSet launcher_bar;  // also the application-wide bar
  const MenuSet editor_bar;
  support::PoisonMutex<MenuState> menu_state;

  // The bar a window shows while that web view drives it.
  const MenuSet& bar_for_source(const framework::Label& source) const;
};

namespace detail {

// Past install_menus both are always there; anything else ends the program.
std::shared_ptr<Menus> installed_menus(const framework::App& app);
support::PoisonMutex<MenuState>::Guard lock_menu_state(Menus& menus);

}  // namespace detail

}  // namespace project_menu
