// Project web views put into launcher windows on the headless platform, with
// the menus installed and the shell's run events, as in the program. Every
// call runs in a task on the application's runtime, as the commands make it.

#include "project_windows/project_webview.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "project_menu/install_menus.hpp"
#include "project_menu/menus.hpp"
#include "project_windows/editor_webview.hpp"
#include "shell/run_events.hpp"
#include "support/tasks/task.hpp"
#include "window_vocabulary/editor_origin_cases.hpp"

namespace {

using framework::Label;
using framework::PhysicalPosition;
using framework::PhysicalSize;
using framework::Status;
using platform::headless::FailureMode;

// Wraps a synchronous body in a Task, so the runtime can spawn it. The body runs when the task
// runs.
support::tasks::Task<Status> status_task(std::function<Status()> body) { co_return body(); }

class ProjectWebviews : public ::testing::Test {
 protected:
  void SetUp() override {
    // Physical pixels differ from logical units, so a size in the wrong unit shows.
    platform().set_default_scale_factor(2.0);
    // install_menus runs as setup, so the Menus state that menu_source_entry reads exists before
    // any test.
    framework::Builder builder;
    builder.setup([](const framework::App& app) { return project_menu::install_menus(app); });
    // shell::handle_run_event handles run events, as the existing comment at the top says the
    // program does.
    auto started = harness_.start(std::move(builder), test_support::minimal_context({"launcher", "launcher-2"}),
                                  shell::handle_run_event);
    ASSERT_TRUE(started) << started.error();
    // 1000x700 logical at the default scale 2 is the 2000x1400 physical size that attached web
    // views are expected to cover.
    ASSERT_TRUE(platform().resize("launcher", 1000, 700));
  }

  const framework::App& app() const { return harness_.app(); }
  platform::headless::HeadlessPlatform& platform() const { return harness_.platform(); }

  // Runs `body` on a worker of the runtime and waits for it from this thread.
  Status in_task(std::function<Status()> body) {
    // This thread blocks on wait. A failed join becomes an error with the join's text after a
    // prefix.
    auto joined = app().runtime().spawn(status_task(std::move(body))).wait();
    if (!joined) return support::fail("the task failed: " + joined.error());
    return *joined;
  }

  Status attach(const Label& caller, framework::WebviewConfig description) {
    // mutable lets the captured description be moved into the call instead of copied.
    return in_task([this, caller, description = std::move(description)]() mutable {
      // The caller is handed over as a framework::Webview handle on the calling page's label.
      return project_windows::attach_project_webview(app(), framework::Webview(app(), caller), std::move(description));
    });
  }

  Status open_editor(const Label& caller, const Label& label) {
    return in_task([this, caller, label] {
      return project_windows::open_editor_webview(app(), framework::Webview(app(), caller), label);
    });
  }

  // A description carrying a vanto-cloud URL and auto_resize, used by every attach below.
  static framework::WebviewConfig cloud_description() {
    framework::WebviewConfig description;
    description.label = "cloud-abc";
    description.url = "vanto-cloud://localhost/";
    description.auto_resize = true;
    return description;
  }

  std::optional<Label> menu_source_entry(const Label& window) const {
    // A failed lock is recorded as a test failure and read as no entry.
    auto state = app().state<project_menu::Menus>()->menu_state.lock();
    EXPECT_TRUE(state) << state.error();
    if (!state) return std::nullopt;
    // sources maps a window label to the label of the web view its menu follows.
    auto found = (**state).sources.find(window);
    if (found == (**state).sources.end()) return std::nullopt;
    return found->second;
  }

  std::optional<std::string> shown_bar(const Label& window) const {
    auto bar = platform().menu_bar(window);
    // A failed lookup and a window without a bar both read as no bar.
    if (!bar || *bar == nullptr) return std::nullopt;
    return (*bar)->id();
  }

  bool page_visible(const Label& webview) const {
    auto record = platform().webview(webview);
    EXPECT_TRUE(record) << record.error();
    // A failed lookup is reported and counts as not visible.
    return record && record->visible;
  }

  // The window holds no web view but its launcher page, which is shown.
  void expect_launcher_only(const Label& window, const Label& gone) const {
    // The removed web view must be gone from the application as well as from the window's
    // children.
    EXPECT_FALSE(app().webview(gone).has_value()) << gone << " is still known";
    auto children = platform().children(window);
    ASSERT_TRUE(children) << children.error();
    EXPECT_TRUE(children->empty()) << children->size() << " children left";
    EXPECT_TRUE(page_visible(window));
  }

  test_support::HeadlessApp harness_;
};

TEST_F(ProjectWebviews, AttachedWebviewCoversTheWindowInFrontOfTheHiddenLauncherPage) {
  // The other window has the focus, so the window focus step is seen to act.
  ASSERT_EQ(platform().focused_window(), Label("launcher-2"));
  // "launcher-2" starts focused and shows the launcher bar, so the focus and bar changes below
  // come from the attach.
  ASSERT_EQ(shown_bar("launcher-2"), "launcher");

  ASSERT_TRUE(attach("launcher", cloud_description()));

  auto child = platform().webview("cloud-abc");
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(child->window, "launcher");
  EXPECT_TRUE(child->child);
  EXPECT_EQ(child->position, (PhysicalPosition{0, 0}));
  // The window's 1000x700 logical units times scale 2, in physical pixels.
  EXPECT_EQ(child->size, (PhysicalSize{2000, 1400}));
  EXPECT_TRUE(child->auto_resize);
  EXPECT_TRUE(child->visible);
  EXPECT_FALSE(page_visible("launcher"));

  auto window = platform().window("launcher");
  ASSERT_TRUE(window) << window.error();
  EXPECT_TRUE(window->focused);
  EXPECT_EQ(window->focused_webview, Label("cloud-abc"));
  EXPECT_EQ(platform().focused_window(), Label("launcher"));
  // The launcher window's menu now follows the child, so the editor bar is shown.
  EXPECT_EQ(menu_source_entry("launcher"), Label("cloud-abc"));
  EXPECT_EQ(shown_bar("launcher"), "editor");

  // The other window is left as it was.
  EXPECT_TRUE(page_visible("launcher-2"));
  EXPECT_EQ(menu_source_entry("launcher-2"), std::nullopt);

  // Auto-resize keeps it covering the window.
  ASSERT_TRUE(platform().resize("launcher", 600, 500));
  child = platform().webview("cloud-abc");
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(child->position, (PhysicalPosition{0, 0}));
  // After the resize to 600x500 at scale 2, auto-resize gives 1200x1000 while the child stays at
  // the origin.
  EXPECT_EQ(child->size, (PhysicalSize{1200, 1000}));
}

TEST_F(ProjectWebviews, AFailedStepAfterTheAddingIsRolledBack) {
  struct Case {
    std::string operation;
    Label label;
  };
  // Each step fails after the child was added: hiding the launcher page, focusing the window,
  // focusing the child.
  const Case cases[] = {
      {"hide_webview", "launcher"},
      {"focus_window", "launcher"},
      {"focus_webview", "cloud-abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // Focus and bar are set again each time, so every case starts with the launcher bar shown.
    ASSERT_TRUE(platform().focus("launcher"));
    ASSERT_EQ(shown_bar("launcher"), "launcher");
    const std::string text = c.operation + " refused";
    platform().fail(c.operation, c.label, text);

    auto attached = attach("launcher", cloud_description());
    ASSERT_FALSE(attached);
    EXPECT_EQ(attached.error(), text);
    expect_launcher_only("launcher", "cloud-abc");
    // The source entry is set back to "launcher" rather than removed. Compare nullopt when the
    // failure comes before the child exists.
    EXPECT_EQ(menu_source_entry("launcher"), Label("launcher"));
    // The window is focused, so the launcher's bar came back with its source.
    EXPECT_EQ(shown_bar("launcher"), "launcher");
    // Failures without a FailureMode are cleared so that the next case meets only its own.
    platform().clear_failures();
  }
}

TEST_F(ProjectWebviews, TheRollbackGoesOnPastItsOwnFailures) {
  ASSERT_TRUE(platform().focus("launcher"));
  // Focus fails and starts the rollback, whose close and show steps then fail too. The answer is
  // the first error, and menu source and bar are still restored.
  platform().fail("focus_webview", Label("cloud-abc"), "focus refused");
  platform().fail("close_webview", Label("cloud-abc"), "close refused");
  platform().fail("show_webview", Label("launcher"), "show refused");

  auto attached = attach("launcher", cloud_description());
  ASSERT_FALSE(attached);
  EXPECT_EQ(attached.error(), "focus refused");
  EXPECT_EQ(menu_source_entry("launcher"), Label("launcher"));
  EXPECT_EQ(shown_bar("launcher"), "launcher");
}

TEST_F(ProjectWebviews, AFailureBeforeTheWebviewExistsChangesNothing) {
  struct Case {
    std::string operation;
    Label label;
  };
  const Case cases[] = {
      {"inner_size", "launcher"},
      {"add_child_webview", "cloud-abc"},
  };
  ASSERT_TRUE(platform().focus("launcher"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // The number of menu changes before the attach. It must be the same after, so a failure this
    // early touches no menu.
    const auto changes = platform().menu_changes().size();
    const std::string text = c.operation + " refused";
    platform().fail(c.operation, c.label, text);

    auto attached = attach("launcher", cloud_description());
    ASSERT_FALSE(attached);
    EXPECT_EQ(attached.error(), text);
    expect_launcher_only("launcher", "cloud-abc");
    EXPECT_EQ(menu_source_entry("launcher"), std::nullopt);
    EXPECT_EQ(shown_bar("launcher"), "launcher");
    EXPECT_EQ(platform().menu_changes().size(), changes);
    platform().clear_failures();
  }
}

TEST_F(ProjectWebviews, TheEditorWebviewStartsAtTheEditorRootAndStaysOnItsOrigin) {
  ASSERT_TRUE(open_editor("launcher", "editor-1"));

  auto child = platform().webview("editor-1");
  ASSERT_TRUE(child) << child.error();
  // The first load was put to the filter and allowed.
  EXPECT_EQ(child->url, project_windows::editor_start_address);
  EXPECT_EQ(child->position, (PhysicalPosition{0, 0}));
  EXPECT_EQ(child->size, (PhysicalSize{2000, 1400}));
  EXPECT_TRUE(child->auto_resize);
  EXPECT_FALSE(page_visible("launcher"));
  EXPECT_EQ(menu_source_entry("launcher"), Label("editor-1"));
  EXPECT_EQ(platform().window("launcher")->focused_webview, Label("editor-1"));

  for (const auto& c : editor_origin_test::origin_cases()) {
    // navigate answers whether the load was allowed, and each answer must match the case's
    // editor_origin flag.
    auto allowed = platform().navigate("editor-1", c.url);
    ASSERT_TRUE(allowed) << c.url << ": " << allowed.error();
    EXPECT_EQ(*allowed, c.editor_origin) << c.url;
  }
}

TEST_F(ProjectWebviews, AnExistingEditorWebviewIsOnlyFocused) {
  framework::WebviewConfig existing;
  existing.label = "editor-1";
  existing.url = "about:blank";
  // A 10x10 about:blank child already labelled "editor-1". Focus is then moved back to the
  // launcher page.
  ASSERT_TRUE(app().window("launcher")->add_child(std::move(existing), {0, 0}, {10, 10}));
  ASSERT_TRUE(app().webview("launcher")->set_focus());

  // Only focus changes. The size, URL, launcher page and menu source stay as they were.
  ASSERT_TRUE(open_editor("launcher", "editor-1"));
  EXPECT_EQ(platform().window("launcher")->focused_webview, Label("editor-1"));
  EXPECT_TRUE(page_visible("launcher"));
  EXPECT_EQ(menu_source_entry("launcher"), std::nullopt);
  auto children = platform().children("launcher");
  ASSERT_TRUE(children) << children.error();
  ASSERT_EQ(children->size(), 1u);
  EXPECT_EQ(children->front().size, (PhysicalSize{10, 10}));
  EXPECT_EQ(children->front().url, "about:blank");

  ASSERT_TRUE(app().webview("launcher")->set_focus());
  // When that focus fails, its error is the answer and focus stays on the launcher page.
  platform().fail("focus_webview", Label("editor-1"), "focus refused");
  auto focused = open_editor("launcher", "editor-1");
  ASSERT_FALSE(focused);
  EXPECT_EQ(focused.error(), "focus refused");
  EXPECT_EQ(platform().window("launcher")->focused_webview, Label("launcher"));
  EXPECT_TRUE(page_visible("launcher"));
  EXPECT_EQ(menu_source_entry("launcher"), std::nullopt);
}

TEST(EditorUrlFilter, AllowsExactlyTheEditorOrigin) {
  for (const auto& c : editor_origin_test::origin_cases()) {
    auto url = support::url::Url::parse(c.url);
    ASSERT_TRUE(url) << c.url << ": " << url.error();
    // The filter called directly on parsed URLs must give the same answers as the navigation
    // checks.
    EXPECT_EQ(project_windows::editor_url_filter(*url), c.editor_origin) << c.url;
  }
}

}  // namespace
