#include "project_menu/menus.hpp"

#include <cstdio>
#include <cstdlib>

#include "window_vocabulary/labels.hpp"

namespace project_menu {

framework::Label MenuState::menu_source(const framework::Label& window) const {
  auto found = sources.find(window);
  return found == sources.end() ? window : found->second;
}

const MenuSet& Menus::bar_for_source(const framework::Label& source) const {
  return window_vocabulary::is_launcher_label(source) ? launcher_bar : editor_bar;
}

namespace detail {

namespace {

[[noreturn]] void broken_invariant(const char* what) {
  std::fprintf(stderr, "project_menu: %s\n", what);
  std::abort();
}

}  // namespace

std::shared_ptr<Menus> installed_menus(const framework::App& app) {
  auto menus = app.state<Menus>();
  if (!menus) broken_invariant("the menus are used before install_menus");
  return menus;
}

support::PoisonMutex<MenuState>::Guard lock_menu_state(Menus& menus) {
  // Nothing that can fail runs under this lock, so a poisoned one means the
  // program is already broken.
  auto guard = menus.menu_state.lock();
  if (!guard) broken_invariant(guard.error().c_str());
  return std::move(*guard);
}

}  // namespace detail

}  // namespace project_menu
