#pragma once

// An application on the headless platform with the menus installed by the
// setup hook and the shell's own run-event handler, which gives a window its
// bar when it gains focus and drops its menu state when it is destroyed.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/headless/headless_app.hpp"
#include "framework/app.hpp"
#include "project_menu/menus.hpp"

namespace project_menu_test {

using framework::Label;
using Labels = std::vector<std::string>;

class MenuFixture : public ::testing::Test {
 protected:
  // Declares the windows and runs the application with the menus installed.
  void start(std::vector<Label> windows = {"launcher", "launcher-2"});

  const framework::App& app() const { return harness_.app(); }
  platform::headless::HeadlessPlatform& platform() const { return harness_.platform(); }
  project_menu::Menus& menus() const;
  project_menu::MenuState menu_state() const;  // a copy

  // The page of `webview` calls update_menu, on the UI thread as the dispatcher runs it.
  framework::Status report(const Label& webview, Labels enabled, Labels checked = {});
  // Adds a project web view inside the window, and makes it the window's
  // menu source from this thread, as a command task would.
  void open_project(const Label& window, const Label& webview);
  void focus(const Label& window);

  // "launcher", "editor" or none: the bar the window shows.
  std::optional<std::string> shown_bar(const Label& window) const;
  // The states of the items of the window's bar, by label.
  std::vector<Label> enabled_items(const Label& window) const;
  std::vector<Label> checked_items(const Label& window) const;
  std::vector<std::string> scripts(const Label& webview) const;

  test_support::HeadlessApp harness_;
};

}  // namespace project_menu_test
