// The launcher window as the program shows it.

#include <gmock/gmock.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "e2e_fixture.hpp"

namespace e2e {
namespace {

using support::Json;
using ::testing::Eq;

class LauncherTest : public E2eTest {};

// The SigIgn mask of a running process, from /proc.
std::optional<std::uint64_t> ignored_signals(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigIgn:")) return std::stoull(line.substr(7), nullptr, 16);
  }
  return std::nullopt;
}

std::uint64_t signal_bit(int signal_number) { return std::uint64_t{1} << (signal_number - 1); }

TEST_F(LauncherTest, WindowAppearsWithTheDeclaredTitle) {
  AppProcess* app = start_app();
  ASSERT_TRUE(app);
  const std::string id = wait_for_window("^vanto\\.app$");
  ASSERT_FALSE(id.empty()) << "no window named vanto.app";
  auto name = x().run_tool("xdotool", {"getwindowname", id});
  ASSERT_TRUE(name) << name.error();
  EXPECT_EQ(*name, "vanto.app\n");
  EXPECT_THAT(app->command({{"title", "launcher"}}), Eq(Json("vanto.app")));
}

TEST_F(LauncherTest, PageShowsNameAndVersionFromTheCommandBridge) {
  AppProcess* app = start_app();
  ASSERT_TRUE(app);
  // The page asks for the version as its script starts; the answer comes later.
  auto shown = app->run_in_page("launcher", R"js(
    const version = document.getElementById('version');
    while (version.textContent === '') await new Promise((resolve) => setTimeout(resolve, 50));
    return [document.getElementById('app-name').textContent, version.textContent, document.title];
  )js");
  ASSERT_TRUE(shown) << shown.error();
  EXPECT_EQ((*shown)["value"], Json::array({"vanto.app", "0.1.38", "vanto.app"}));
}

TEST_F(LauncherTest, PageIsPaintedOnScreen) {
  AppProcess* app = start_app();
  ASSERT_TRUE(app);
  const std::string id = wait_for_window("^vanto\\.app$");
  ASSERT_FALSE(id.empty());
  // A blank window has one or two colours; anti-aliased text has many.
  EXPECT_TRUE(wait_for_painted_window(id, 16)) << "the launcher window stayed blank";
  // For a person to look at: the page as rendered.
  EXPECT_TRUE(std::filesystem::exists(screenshot("launcher")));
}

TEST_F(LauncherTest, ShippedProgramShowsTheLauncherAndExitsWhenItIsClosed) {
  AppProcess* app = start_app({}, "home", VANTO_DESKTOP_APP, false);
  ASSERT_TRUE(app);
  const std::string id = wait_for_window("^vanto\\.app$", ready_limit);
  ASSERT_FALSE(id.empty()) << "vanto_local_desktop showed no window named vanto.app";
  // A write past the file-size limit or into a closed pipe fails as an error
  // the page is told, instead of a signal that ends every window.
  const auto ignored = ignored_signals(app->pid());
  ASSERT_TRUE(ignored.has_value());
  EXPECT_EQ(*ignored & (signal_bit(SIGPIPE) | signal_bit(SIGXFSZ)), signal_bit(SIGPIPE) | signal_bit(SIGXFSZ));
  // The window manager's own close binding: a real close request.
  ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", id}));
  ASSERT_TRUE(x().run_tool("xdotool", {"key", "alt+F4"}));
  EXPECT_EQ(app->wait_exit(), std::optional<int>(0));
}

}  // namespace
}  // namespace e2e
