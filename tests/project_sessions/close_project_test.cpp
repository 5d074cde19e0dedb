// close_project through the shell's dispatcher: local projects opened with
// open_project against the stand-in runtime, cloud pages added by hand.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/headless/held_workers.hpp"
#include "common/poisoned_lock.hpp"
#include "editor_callers.hpp"
#include "project_shell.hpp"
#include "runtime_sessions.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using support::Json;

// This is the form the shell helpers give a failed call's answer.
std::string error(const std::string& text) { return "error: " + text; }

// The exact script the launcher is expected to evaluate after a close; detail is JSON text such as
// null or a quoted action name.
std::string closed_script(const std::string& detail) {
  return "window.dispatchEvent(new CustomEvent('project-closed',{detail:" + detail + "}))";
}

std::vector<std::string> scripts_in(ProjectShell& shell, const framework::Label& webview) {
  // A missing web view yields one "no such web view" entry, so comparisons fail with a readable
  // value instead of throwing.
  return shell.platform().evaluated_scripts(webview).value_or(std::vector<std::string>{"no such web view"});
}

platform::headless::WindowRecord window_record(ProjectShell& shell, const framework::Label& window) {
  auto record = shell.platform().window(window);
  // Throwing fails the test with the platform's own error text.
  if (!record) throw std::runtime_error(record.error());
  return *record;
}

bool launcher_shown(ProjectShell& shell, const framework::Label& window) {
  auto record = shell.platform().webview(window);
  // Returns false both when the web view is gone and when it is hidden.
  return record && record->visible;
}

void add_cloud_page(ProjectShell& shell, const framework::Label& window, const framework::Label& label) {
  add_page(shell, window, label);
  // Hides the window's launcher web view, as an open project would, so closing the cloud page can
  // be seen to bring it back.
  ASSERT_TRUE(shell.app().webview(window)->hide());
}

TEST(CloseProject, EndsTheSessionAndBringsTheLauncherBackWithWhatToDoNext) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  struct Case {
    std::optional<Json> next;  // none: the key left out
    std::string detail;
  };
  // A left-out next and an explicit null both send the detail null. Each action name is sent back
  // as the event's detail unchanged.
  const Case cases[] = {
      {std::nullopt, "null"},
      {Json(nullptr), "null"},
      {Json("New UFO\u2026"), "\"New UFO\u2026\""},
      {Json("Open Recent\u2026"), "\"Open Recent\u2026\""},
      {Json("Import Font\u2026"), "\"Import Font\u2026\""},
      {Json("Open Project\u2026"), "\"Open Project\u2026\""},
      {Json("Open Cloud Project\u2026"), "\"Open Cloud Project\u2026\""},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    // Each run opens a differently named project, so every title check belongs to its own run.
    const std::string name = "P" + std::to_string(++run) + ".ufo";
    const SessionView session = open_project_in(shell, "launcher-1", name);
    ASSERT_EQ(window_record(shell, "launcher-1").title, name + " — Vanto Test");

    // A successful close answers the text "null".
    ASSERT_EQ(shell.close(session.editor, c.next), "null");
    // All of it done by the time the page hears back.
    EXPECT_FALSE(shell.platform().webview(session.editor).has_value());
    EXPECT_THAT(children_of(shell.platform(), "launcher-1"), testing::IsEmpty());
    EXPECT_FALSE(shell.session_in("launcher-1"));
    EXPECT_FALSE(fs::exists(session.workspace));
    EXPECT_TRUE(shell.control().wait_for({.event = "stdin_eof", .pid = session.pid}));
    const auto window = window_record(shell, "launcher-1");
    EXPECT_EQ(window.title, test_product_name);
    EXPECT_TRUE(launcher_shown(shell, "launcher-1"));
    EXPECT_EQ(window.focused_webview, "launcher-1");
    EXPECT_EQ(menu_source_of(shell.app(), "launcher-1"), "launcher-1");
    EXPECT_EQ(scripts_in(shell, "launcher-1").back(), closed_script(c.detail));
  }
  // Exactly one script per run was evaluated in launcher-1 across all the runs.
  EXPECT_EQ(scripts_in(shell, "launcher-1").size(), std::size(cases));
}

TEST(CloseProject, RefusesAnUnknownNextAndAnyCallerButTheWindowsEditor) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  const SessionView session = open_project_in(shell, "launcher-1", "Sans.ufo");
  const std::string unknown = error("Unknown project action");
  // These differ from accepted actions by case, a trailing space, three dots instead of an
  // ellipsis, or are empty, and all are refused, so matching is exact.
  for (const char* next : {"Close-Window", "close-window ", "New UFO...", "open project\u2026", "", "\u2026"}) {
    SCOPED_TRACE(next);
    EXPECT_EQ(shell.close(session.editor, Json(next)), unknown);
  }
  // Even a launcher caller gets the unknown-action error here, so next is checked before the
  // caller.
  EXPECT_EQ(shell.close("launcher-1", Json("Close-Window")), unknown);
  // A non-string next is refused as an invalid argument.
  EXPECT_THAT(shell.close(session.editor, Json(1)), testing::StartsWith("error: invalid args `next`"));
  // A launcher page, also the one of the project's own window.
  EXPECT_EQ(shell.close("launcher-1"), error("Active editor view required"));
  // A valid next does not help a launcher caller.
  EXPECT_EQ(shell.close("launcher-2", Json("close-window")), error("Active editor view required"));

  // None of the refused calls changed anything.
  EXPECT_THAT(children_of(shell.platform(), "launcher-1"), testing::ElementsAre(session.editor));
  EXPECT_TRUE(shell.session_in("launcher-1"));
  EXPECT_TRUE(fs::exists(session.workspace));
  EXPECT_THAT(shell.control().records({.event = "stdin_eof"}), testing::IsEmpty());
  EXPECT_TRUE(shell.platform().window("launcher-2").has_value());
  EXPECT_THAT(scripts_in(shell, "launcher-1"), testing::IsEmpty());
  EXPECT_THAT(scripts_in(shell, "launcher-2"), testing::IsEmpty());
}

TEST(CloseProject, ASecondCloseFromTheSamePageFindsTheProjectGone) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(1));
  const SessionView session = open_project_in(shell, "launcher-1", "Sans.ufo");
  const framework::App& app = shell.app();

  // The one worker runs the first close until it hands its locked steps to
  // the blocking pool, then waits for the page to be gone before it runs the
  // second: the second call was made while the page was there, but its task
  // starts once the page is closed.
  test_support::HeldWorkers held(app.runtime());
  // Holding the only worker before either call keeps both tasks from running early.
  ASSERT_TRUE(held.wait_until_all_held());
  auto first = shell.start_call(session.editor, "close_project");
  // Posted between the two calls, this keeps the single worker busy until the editor's web view is
  // gone, so the second task runs after the close.
  app.runtime().workers().post(
      [&app, editor = session.editor] { (void)eventually([&] { return !app.webview(editor).has_value(); }); });
  auto second = shell.start_call(session.editor, "close_project");
  held.release();

  EXPECT_EQ(answer_text(first.get()), "null");
  EXPECT_EQ(answer_text(second.get()), error("Active editor view required"));
  EXPECT_TRUE(launcher_shown(shell, "launcher-1"));
  EXPECT_EQ(scripts_in(shell, "launcher-1"), std::vector<std::string>{closed_script("null")});
}

TEST(CloseProject, ARuntimeThatIgnoresItsClosedInputIsLeftRunningAndTheSessionGoesAllTheSame) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  shell.control().behave("Stubborn.ufo", {{"on_stdin_eof", "ignore"}});
  const SessionView session = open_project_in(shell, "launcher-1", "Stubborn.ufo");
  // The process keeps running, so it is killed when the test ends.
  KillPidAtEnd cleanup(session.pid);

  EXPECT_EQ(shell.close(session.editor, Json("close-window")), "null");
  EXPECT_TRUE(shell.control().wait_for({.event = "stdin_eof", .pid = session.pid}));
  EXPECT_TRUE(process_running(session.pid));
  EXPECT_FALSE(shell.session_in("launcher-1"));
  // With close-window, the launcher window itself goes too.
  EXPECT_FALSE(shell.platform().window("launcher-1").has_value());
}

TEST(CloseProject, ACloudPageClosesWithoutTheSessionMap) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  add_cloud_page(shell, "launcher-1", "cloud-abc");
  add_cloud_page(shell, "launcher-2", "cloud-def");
  // A poisoned map would refuse any command that took it.
  test_support::poison(shell.map());
  ASSERT_TRUE(shell.map().is_poisoned());

  // The close succeeds although the map is poisoned.
  EXPECT_EQ(shell.close("cloud-abc"), "null");
  EXPECT_FALSE(shell.platform().webview("cloud-abc").has_value());
  EXPECT_TRUE(launcher_shown(shell, "launcher-1"));
  EXPECT_EQ(window_record(shell, "launcher-1").title, test_product_name);
  EXPECT_EQ(scripts_in(shell, "launcher-1"), std::vector<std::string>{closed_script("null")});

  EXPECT_EQ(shell.close("cloud-def", Json("close-window")), "null");
  EXPECT_FALSE(shell.platform().window("launcher-2").has_value());
  EXPECT_FALSE(shell.platform().webview("cloud-def").has_value());
  // Closing a window does not end the app.
  EXPECT_FALSE(shell.harness().ended());
}

TEST(CloseProject, AFailingWindowStepAnswersItsTextAndLeavesWhatItsPlaceSays) {
  ProjectShell shell;
  // Six launcher windows, one for each row below.
  ASSERT_TRUE(shell.start(2, {"launcher", "launcher-1", "launcher-2", "launcher-3", "launcher-4", "launcher-5"}));
  struct Case {
    const char* window;
    const char* operation;
    bool on_launcher;  // else on the editor
    Json next;
    bool answered_null;
    bool project_closed;
    bool launcher_shown;
    bool menu_back_to_launcher;
    bool event_sent;
  };
  // Each row fails one window operation. A failing set_title still answers null and lets every
  // later step run. A failure on the editor's close_webview leaves everything open.
  const Case cases[] = {
      {"launcher", "close_webview", false, nullptr, false, false, false, false, false},
      {"launcher-1", "destroy_window", true, "close-window", false, true, false, false, false},
      {"launcher-2", "set_title", true, nullptr, true, true, true, true, true},
      {"launcher-3", "show_webview", true, nullptr, false, true, false, false, false},
      {"launcher-4", "focus_webview", true, nullptr, false, true, true, true, false},
      {"launcher-5", "evaluate_script", true, nullptr, false, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // Each row uses its own window, and the failure is cleared after the row, so rows do not
    // interact.
    const SessionView session = open_project_in(shell, c.window, std::string(c.window) + ".ufo");
    const std::string text = "the window layer refused " + std::string(c.operation);
    shell.platform().fail(c.operation, c.on_launcher ? c.window : session.editor, text);

    EXPECT_EQ(shell.close(session.editor, c.next), c.answered_null ? "null" : error(text));
    EXPECT_EQ(shell.platform().webview(session.editor).has_value(), !c.project_closed);
    EXPECT_EQ(shell.session_in(c.window).has_value(), !c.project_closed);
    EXPECT_EQ(!shell.control().records({.event = "stdin_eof", .pid = session.pid}).empty(), c.project_closed);
    EXPECT_TRUE(shell.platform().window(c.window).has_value());
    EXPECT_EQ(launcher_shown(shell, c.window), c.launcher_shown);
    // The menu source is either back on the launcher or still the editor's.
    EXPECT_EQ(menu_source_of(shell.app(), c.window), c.menu_back_to_launcher ? c.window : session.editor);
    EXPECT_EQ(scripts_in(shell, c.window).size(), c.event_sent ? 1u : 0u);
    shell.platform().clear_failures();
  }
  // The title stays the project's when it cannot be set.
  EXPECT_EQ(window_record(shell, "launcher-2").title, "launcher-2.ufo — Vanto Test");
}

}  // namespace
}  // namespace project_sessions_test
