#include "project_menu/install_menus.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "project_menu/menus.hpp"

namespace project_menu_test {
namespace {

using framework::App;
using framework::Label;
using project_menu::MenuSet;
using project_menu::MenuVariant;

constexpr const char* refused = "the toolkit refused the bar";

// build_menu_bar, except that one bar fails.
project_menu::BuildMenuBar failing_to_build(MenuVariant failing) {
  return [failing](const App& app, MenuVariant variant) -> framework::Result<MenuSet> {
    if (variant == failing) return support::fail(refused);
    return project_menu::build_menu_bar(app, variant);
  };
}

// The id of the bar the window shows; none without one.
std::optional<std::string> shown_bar(platform::headless::HeadlessPlatform& platform, const Label& window) {
  auto bar = platform.menu_bar(window);
  EXPECT_TRUE(bar) << bar.error();
  if (!bar || *bar == nullptr) return std::nullopt;
  return (*bar)->id();
}

// Menu choices that reach a listener the application had before the install.
class EarlierListener {
 public:
  explicit EarlierListener(const App& app) {
    app.on_menu_event([heard = heard_](const App&, const std::string& item_id) {
      std::lock_guard lock(heard->mutex);
      heard->ids.push_back(item_id);
    });
  }
  std::vector<std::string> heard() const {
    std::lock_guard lock(heard_->mutex);
    return heard_->ids;
  }

 private:
  struct Heard {
    std::mutex mutex;
    std::vector<std::string> ids;
  };
  std::shared_ptr<Heard> heard_ = std::make_shared<Heard>();
};

// Puts a bar of its own on the window and chooses its one item, so that a
// choice can be made whatever the install left behind. The item's id has no
// colon, so the menus' own listener, were it there, would pass it over.
constexpr const char* probe_item = "probe-item";

framework::Status choose_probe_item(test_support::HeadlessApp& harness, const Label& window) {
  framework::menu::Item item{probe_item, "Probe", true, std::nullopt, std::nullopt};
  framework::menu::Submenu submenu{"Probe", {framework::menu::Entry{item}}, true};
  TRY_ASSIGN(auto bar, harness.app().create_menu_bar("probe", {submenu}));
  TRY(harness.app().window(window)->set_menu(bar));
  TRY(harness.platform().focus(window));
  return harness.platform().choose_menu_item(probe_item);
}

TEST(FailedInstall, StopsAtTheFirstFailureKeepingOnlyWhatCameBefore) {
  struct Case {
    const char* what;
    std::optional<MenuVariant> failing_bar;  // none: the toolkit refuses to show the launcher bar
    std::optional<std::string> bar_shown;    // by the window afterwards
  };
  const std::vector<Case> cases = {
      {"launcher bar", MenuVariant::launcher, std::nullopt},
      {"application bar refused by the toolkit", std::nullopt, std::nullopt},
      {"editor bar", MenuVariant::editor, "launcher"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::HeadlessApp harness;
    ASSERT_TRUE(harness.start(framework::Builder{}, test_support::minimal_context({"launcher"})));
    const App& app = harness.app();
    const EarlierListener listener(app);
    if (!c.failing_bar) harness.platform().fail("show_menu_bar", Label("launcher"), refused);
    const project_menu::BuildMenuBar build =
        c.failing_bar ? failing_to_build(*c.failing_bar) : project_menu::BuildMenuBar(project_menu::build_menu_bar);

    auto installed = app.run_on_ui([&] { return project_menu::install_menus(app, build); });
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), refused);
    EXPECT_EQ(shown_bar(harness.platform(), "launcher"), c.bar_shown);
    if (c.bar_shown) {
      ASSERT_NE(app.app_menu(), nullptr);
      EXPECT_EQ(app.app_menu()->id(), *c.bar_shown);
    }
    EXPECT_EQ(app.state<project_menu::Menus>(), nullptr);
    // The install registered no listener of its own in place of the earlier one.
    ASSERT_TRUE(choose_probe_item(harness, "launcher"));
    EXPECT_EQ(listener.heard(), std::vector<std::string>{probe_item});
  }
}

TEST(FailedInstall, AFailedEditorBarEndsTheRunFromTheSetupHookWithItsError) {
  test_support::HeadlessApp harness;
  framework::Builder builder;
  builder.setup([](const App& app) { return project_menu::install_menus(app, failing_to_build(MenuVariant::editor)); });
  (void)harness.start(std::move(builder), test_support::minimal_context({"launcher"}));
  auto outcome = harness.wait_for_end();
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->exit_code, 101);
  EXPECT_EQ(outcome->fatal_message,
            std::string("Failed to setup app: error encountered during setup hook: ") + refused);
  ASSERT_NE(harness.app().app_menu(), nullptr);
  EXPECT_EQ(harness.app().app_menu()->id(), "launcher");
  EXPECT_EQ(shown_bar(harness.platform(), "launcher"), "launcher");
  EXPECT_EQ(harness.app().state<project_menu::Menus>(), nullptr);
}

}  // namespace
}  // namespace project_menu_test
