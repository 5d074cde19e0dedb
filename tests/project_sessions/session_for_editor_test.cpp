#include "project_sessions/session_for_editor.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/temp_dir.hpp"
#include "runtime_sessions.hpp"

namespace {

using project_sessions::LocalSessions;
using project_sessions::session_for_editor;

// Windows "launcher", "launcher-1" and "launcher-2". "launcher" holds the
// project of editor-1. "launcher-2" holds a project whose entry names
// editor-2, but editor-2 lives in "launcher-1", and editor-3 lives in
// "launcher-2".
class SessionForEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        app_.start(framework::Builder(), test_support::minimal_context({"launcher", "launcher-1", "launcher-2"})));
    for (const auto& [window, child] : {std::pair{"launcher", "editor-1"}, std::pair{"launcher-1", "editor-2"},
                                        std::pair{"launcher-2", "editor-3"}}) {
      framework::WebviewConfig config;
      config.label = child;
      config.url = app_.platform().app_page_url("editor.html");
      auto added = app_.app().window(window)->add_child(std::move(config), {0, 0}, {800, 600});
      ASSERT_TRUE(added) << added.error();
    }
    sessions_.emplace("launcher", project_sessions_test::session_running(project_sessions_test::ends_at_end_of_input,
                                                                         scratch_ / "1", "editor-1"));
    sessions_.emplace("launcher-2", project_sessions_test::session_running(project_sessions_test::ends_at_end_of_input,
                                                                           scratch_ / "2", "editor-2"));
  }

  framework::Webview caller(const std::string& label) const { return framework::Webview(app_.app(), label); }

  test_support::TempDir scratch_;
  test_support::HeadlessApp app_;
  LocalSessions sessions_;
};

TEST_F(SessionForEditor, FindsTheSessionOfTheCallersWindowWhenTheCallerIsItsEditor) {
  auto found = session_for_editor(sessions_, caller("editor-1"), "Active editor required");
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(&found->get(), &sessions_.at("launcher"));
}

TEST_F(SessionForEditor, AnswersTheCommandsOwnTextForAnyOtherCaller) {
  struct Case {
    const char* caller;
    const char* failure_text;
  };
  const Case cases[] = {
      // The launcher page of the window that holds the project.
      {"launcher", "Active editor view required"},
      // Another web view of a window with a project: not that project's editor.
      {"editor-3", "Original UFO unavailable."},
      // A window without a project, although an entry elsewhere names the caller.
      {"editor-2", "Local editor required"},
      {"launcher-1", "Active editor required"},
      // A web view the framework does not know (any more).
      {"editor-9", "Active editor required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caller);
    auto found = session_for_editor(sessions_, caller(c.caller), c.failure_text);
    ASSERT_FALSE(found) << "found the session of " << found->get().editor_label;
    EXPECT_EQ(found.error(), c.failure_text);
  }
}

}  // namespace
