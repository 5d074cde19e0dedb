// The command new_project_window through the shell's dispatcher: who may
// call it, which actions it takes, and what the new page is told.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/headless/page_calls.hpp"
#include "launcher_fixture.hpp"

namespace project_windows_test {
namespace {

using support::Json;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

// Answers are compared with these exact texts.
constexpr const char* project_window_required = "A project window is required.";
constexpr const char* unknown_action = "Unknown project action.";

// A launcher window with project web views in it, and windows whose labels
// only look like launcher labels.
class NewProjectWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Extra windows whose labels start like launcher labels. Neither may call the command.
    ASSERT_NO_FATAL_FAILURE(launcher_.start(launcher_context({"launcher-", "launcher-x"})));
    auto window = launcher_.app().window("launcher");
    ASSERT_TRUE(window);
    // Child web views of the launcher window. Each uses a project prefix, some with nothing after
    // it, and all count as callers that are allowed.
    for (const char* label : {"editor-", "editor-3", "cloud-", "cloud-abc"}) {
      framework::WebviewConfig child;
      child.label = label;
      // A local page, as the project pages of the shell's schemes are.
      child.url = launcher_.platform().app_page_url("project.html");
      // Each child is placed at the origin with the size 1100x760.
      auto added = window->add_child(std::move(child), {0, 0}, {1100, 760});
      ASSERT_TRUE(added) << added.error();
    }
  }

  struct Outcome {
    framework::InvokeAnswer answer;
    std::vector<Label> opened;
  };

  // Runs the command from the page `caller` and collects the windows it opened. A failed invoke is
  // recorded as a non-fatal failure and becomes {false, "no answer"}, so the case's own checks
  // still run.
  Outcome call(const Label& caller, Json arguments) {
    const auto before = launcher_.platform().windows();
    auto answer = test_support::invoke_and_wait(launcher_.platform(), caller, "new_project_window", arguments);
    EXPECT_TRUE(answer) << answer.error();
    return {answer.value_or(framework::InvokeAnswer{false, "no answer"}), launcher_.windows_since(before)};
  }

  LauncherApp launcher_;
};

TEST_F(NewProjectWindow, LauncherAndProjectPagesMayOpenWindows) {
  struct Case {
    const char* caller;
    bool accepted;
  };
  // The bare prefixes "editor-" and "cloud-" are accepted. Of the launcher-like labels, only the
  // exact "launcher" is.
  const Case cases[] = {
      {"launcher", true},  {"editor-", true},    {"editor-3", true},    {"cloud-", true},
      {"cloud-abc", true}, {"launcher-", false}, {"launcher-x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caller);
    const Outcome outcome = call(c.caller, Json::object());
    if (c.accepted) {
      EXPECT_TRUE(outcome.answer.ok) << outcome.answer.value;
      EXPECT_EQ(outcome.answer.value, Json(nullptr));
      ASSERT_THAT(outcome.opened, SizeIs(1));
      // The last init script is the start script. With empty arguments it carries a null action
      // and a null project.
      EXPECT_EQ(launcher_.init_scripts(outcome.opened.front()).back(), start_script_for(nullptr, nullptr));
    } else {
      EXPECT_FALSE(outcome.answer.ok);
      EXPECT_EQ(outcome.answer.value, Json(project_window_required));
      EXPECT_THAT(outcome.opened, IsEmpty());
    }
  }
}

TEST_F(NewProjectWindow, OnlyTheFiveProjectActionsReachTheNewPage) {
  struct Case {
    const char* what;
    Json arguments;
    const char* action;  // in the start object; null: none
    const char* error;   // null: accepted
  };
  // The match is exact: the U+2026 ellipsis instead of three dots, letter case and a trailing
  // blank all decide. Only the five listed actions pass.
  const std::vector<Case> cases = {
      {"no action", Json::object(), nullptr, nullptr},
      {"null action", {{"action", nullptr}}, nullptr, nullptr},
      {"New UFO", {{"action", "New UFO\u2026"}}, "New UFO\u2026", nullptr},
      {"Open Recent", {{"action", "Open Recent\u2026"}}, "Open Recent\u2026", nullptr},
      {"Import Font", {{"action", "Import Font\u2026"}}, "Import Font\u2026", nullptr},
      {"Open Project", {{"action", "Open Project\u2026"}}, "Open Project\u2026", nullptr},
      {"Open Cloud Project", {{"action", "Open Cloud Project\u2026"}}, "Open Cloud Project\u2026", nullptr},
      {"close-window belongs to close_project", {{"action", "close-window"}}, nullptr, unknown_action},
      {"three full stops", {{"action", "Open Project..."}}, nullptr, unknown_action},
      {"another case", {{"action", "open project\u2026"}}, nullptr, unknown_action},
      {"a trailing blank", {{"action", "Open Project\u2026 "}}, nullptr, unknown_action},
      {"empty", {{"action", ""}}, nullptr, unknown_action},
      {"a menu item that is no project action", {{"action", "New Window"}}, nullptr, unknown_action},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An accepted caller, so only the action decides each case.
    const Outcome outcome = call("editor-3", c.arguments);
    if (c.error == nullptr) {
      EXPECT_EQ(outcome.answer.value, Json(nullptr));
      ASSERT_THAT(outcome.opened, SizeIs(1));
      EXPECT_EQ(launcher_.init_scripts(outcome.opened.front()).back(), start_script_for(c.action, nullptr));
    } else {
      EXPECT_FALSE(outcome.answer.ok);
      EXPECT_EQ(outcome.answer.value, Json(c.error));
      EXPECT_THAT(outcome.opened, IsEmpty());
    }
  }
}

TEST_F(NewProjectWindow, TheCallerIsCheckedBeforeTheActionAndTheArgumentBeforeBoth) {
  // "close-window" would be an unknown action, but the caller check answers first.
  EXPECT_EQ(call("launcher-x", {{"action", "close-window"}}).answer.value, Json(project_window_required));
  // A number where text is expected is rejected while the arguments are read, even from a caller
  // that would be refused. So argument parsing comes before both checks.
  const Outcome wrong_type = call("launcher-x", {{"action", 3}});
  EXPECT_FALSE(wrong_type.answer.ok);
  EXPECT_THAT(wrong_type.answer.value.get<std::string>(),
              StartsWith("invalid args `action` for command `new_project_window`"));
}

TEST_F(NewProjectWindow, AFailureToOpenTheWindowIsTheAnswer) {
  launcher_.platform().fail("create_window", std::nullopt, "the toolkit refused the window");
  const Outcome outcome = call("launcher", Json::object());
  EXPECT_FALSE(outcome.answer.ok);
  // The framework's error text is the answer as it is.
  EXPECT_EQ(outcome.answer.value, Json("the toolkit refused the window"));
  EXPECT_THAT(outcome.opened, IsEmpty());
}

}  // namespace
}  // namespace project_windows_test
