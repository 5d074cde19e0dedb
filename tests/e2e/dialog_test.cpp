// Native dialogs on the GTK platform, answered by keyboard: message boxes
// (through the test command e2e_message, as the shell shows its own) and the
// save dialog the launcher page is granted.

#include <gmock/gmock.h>

#include "e2e_fixture.hpp"

namespace e2e {
namespace {

using support::Json;

class DialogTest : public RunningAppTest {
 protected:
  // Asks the question from the launcher page, in a dialog over `parent`
  // (the launcher's window unless named); the answer is reported later.
  void ask(const std::string& title, const std::string& parent = "launcher") {
    auto sent = app_->command(
        {{"eval", "window.__vantoIpc.invoke('e2e_message', { title: " + support::dump_json(title) +
                      ", message: 'Go on?', buttons: ['Keep_This', 'Discard'], parent: " + support::dump_json(parent) +
                      " })"
                      ".then((value) => window.__vantoIpc.invoke('e2e_report', { test: 'dialog', value }),"
                      "      (error) => window.__vantoIpc.invoke('e2e_report', { test: 'dialog', error }));"},
         {"webview", "launcher"}});
    ASSERT_TRUE(sent) << sent.error();
  }

  std::optional<Json> answer() {
    auto report = app_->wait_for_json(
        [](const Json& line) { return line.contains("report") && line["report"].value("test", "") == "dialog"; });
    if (!report) return std::nullopt;
    return (*report)["report"];
  }
};

TEST_F(DialogTest, DismissedDialogAnswersNone) {
  ASSERT_NO_FATAL_FAILURE(ask("E2E Question"));
  const std::string id = wait_for_window("^E2E Question$");
  ASSERT_FALSE(id.empty()) << "no dialog window";
  ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", id}));
  ASSERT_TRUE(x().run_tool("xdotool", {"key", "Escape"}));
  auto outcome = answer();
  ASSERT_TRUE(outcome);
  EXPECT_EQ((*outcome)["value"], Json(nullptr));
  EXPECT_TRUE(windows_named("^E2E Question$").empty());
}

TEST_F(DialogTest, DialogWhoseParentHasGoneIsDismissedUnshown) {
  ASSERT_NO_FATAL_FAILURE(ask("E2E Orphan", "closed-view"));
  auto outcome = answer();
  ASSERT_TRUE(outcome);
  EXPECT_EQ((*outcome)["value"], Json(nullptr));
  EXPECT_TRUE(windows_named("^E2E Orphan$").empty());
}

TEST_F(DialogTest, PressedButtonAnswersWithItsTextAsWritten) {
  ASSERT_NO_FATAL_FAILURE(ask("E2E Choice"));
  const std::string id = wait_for_window("^E2E Choice$");
  ASSERT_FALSE(id.empty()) << "no dialog window";
  ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", id}));
  screenshot("message-dialog");
  // The first button has the focus; the underscore is text, not a mnemonic.
  ASSERT_TRUE(x().run_tool("xdotool", {"key", "space"}));
  auto outcome = answer();
  ASSERT_TRUE(outcome);
  EXPECT_EQ((*outcome)["value"], Json("Keep_This"));
}

TEST_F(DialogTest, SaveDialogAnswersTheChosenPath) {
  const auto folder = temp_ / "home" / "fonts";
  std::filesystem::create_directories(folder);
  const std::string wanted = (folder / "Sample.ufo").string();
  auto sent = app_->command(
      {{"eval", "window.__vantoIpc.invoke('plugin:dialog|save', { title: 'E2E Save', defaultPath: " +
                    support::dump_json(wanted) +
                    ", filters: [{ name: 'Fonts', extensions: ['ufo'] }] })"
                    ".then((value) => window.__vantoIpc.invoke('e2e_report', { test: 'dialog', value }),"
                    "      (error) => window.__vantoIpc.invoke('e2e_report', { test: 'dialog', error }));"},
       {"webview", "launcher"}});
  ASSERT_TRUE(sent) << sent.error();
  const std::string id = wait_for_window("^E2E Save$");
  ASSERT_FALSE(id.empty()) << "no save dialog";
  ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", id}));
  screenshot("save-dialog");
  // The suggested name in the suggested folder, accepted as it is.
  ASSERT_TRUE(x().run_tool("xdotool", {"key", "Return"}));
  auto outcome = answer();
  ASSERT_TRUE(outcome);
  EXPECT_EQ((*outcome)["value"], Json(wanted));
}

}  // namespace
}  // namespace e2e
