// open_cloud_project through the shell's dispatcher: its refusals in order,
// bringing an open project forward, one project per window, what a window
// shows after an open, the rollback of a failed one, the locks, and the
// navigation filter of the web view it adds.

#include "cloud/open_cloud_project.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cloud_commands_fixture.hpp"
#include "common/headless/page_calls.hpp"
#include "common/poisoned_lock.hpp"
#include "shell/update_state.hpp"

namespace cloud_test {
namespace {

using project_sessions_test::children_of;
using project_sessions_test::menu_source_of;
using support::Json;

// The expected answers are compared for exact equality, so any change to a refusal's wording in
// the command must be made here too.
const std::string choose_in_launcher = "error: Choose a cloud project in the launcher.";
const std::string close_current = "error: Close the current project first.";
const std::string installing = "error: An update is installing.";
// This is the answer when a lock reached by the command has been poisoned with
// test_support::poison.
const std::string poisoned = "error: poisoned lock: another task failed inside";

using test_support::poison;

class OpenCloudProject : public CloudCommandsTest {
 protected:
  // The uid is passed as Json, so any value can be sent as the argument. "null" is the answer of
  // an open or bring-forward that succeeded; refusals come back as "error: ..." text.
  std::string open(const framework::Label& caller, const Json& uid) {
    return call(caller, "open_cloud_project", {{"uid", uid}});
  }

  // This writes through the shared update state's own lock. The ASSERT returns only from this
  // helper, so the caller goes on even if the lock could not be taken.
  void set_installing(bool value) {
    auto state = shell_.app().state<shell::SharedUpdateState>()->lock();
    ASSERT_TRUE(state.has_value());
    (*state)->installing = value;
  }

  // A missing record throws, so a test fails on the lookup instead of reading fields of an empty
  // record.
  platform::headless::WebviewRecord webview(const framework::Label& label) {
    auto record = shell_.platform().webview(label);
    if (!record) throw std::runtime_error(record.error());
    return *record;
  }

  // Neither lock is held once a call has answered.
  void expect_locks_free(const std::string& after) {
    // try_lock can succeed only when no guard from the call is still alive, so the check fails if
    // either lock was left held on any answer path.
    EXPECT_TRUE(shell_.map().try_lock().has_value()) << "the session map is held after " << after;
    auto update = shell_.app().state<shell::SharedUpdateState>();
    EXPECT_TRUE(update->try_lock().has_value()) << "the update state is held after " << after;
  }
};

// Each case has a caller that is not a launcher page (an editor view, or the cloud view in
// launcher-1) or a uid that is empty, 65 bytes long, or has a space, dot, slash, non-ASCII byte or
// trailing newline.
TEST_F(OpenCloudProject, OnlyALauncherPageWithAValidUidGetsFurther) {
  add_webview("launcher", "editor-1");
  add_webview("launcher-1", "cloud-abc");
  struct Case {
    std::string caller;
    Json uid;
  };
  const std::vector<Case> cases = {
      {"editor-1", "abc"},   {"cloud-abc", "def"}, {"launcher", ""},    {"launcher", std::string(65, 'a')},
      {"launcher", "a b"},   {"launcher", "a.b"},  {"launcher", "a/b"}, {"launcher", "caf\xc3\xa9"},
      {"launcher", "abc\n"},
  };
  // Refused before the map is looked at: it is poisoned. The map comes
  // before the update state, which says an update is installing.
  poison(shell_.map());
  // An installing update would give its own refusal if it were reached, so a launcher answer here
  // shows the caller and the uid were checked first.
  set_installing(true);
  for (const auto& c : cases) {
    EXPECT_EQ(open(c.caller, c.uid), choose_in_launcher) << c.caller << " " << c.uid;
  }
  // A launcher caller with a valid uid gets past those checks and reaches the poisoned map. The
  // free update state afterwards shows that no guard on it is left behind.
  EXPECT_EQ(open("launcher", "abc"), poisoned);
  EXPECT_TRUE(shell_.app().state<shell::SharedUpdateState>()->try_lock().has_value());
}

TEST_F(OpenCloudProject, AValidUidOpensInTheCallersWindowOverItsLauncherPage) {
  // "a-b_C9" covers the dash, underscore, both cases and digits, and 64 'Z's is the longest uid
  // (65 is refused above). Each uid goes to its own window so that the one-project-per-window rule
  // does not refuse the second.
  for (const std::string& uid : {std::string("a-b_C9"), std::string(64, 'Z')}) {
    const std::string window = uid == "a-b_C9" ? "launcher-1" : "launcher-2";
    ASSERT_EQ(open(window, uid), "null") << uid;
    // The new view is labelled "cloud-" plus the uid. It is a child of the caller's window that
    // resizes with it, points at the /edit/ page for that uid, and has no init scripts.
    const auto cloud = webview("cloud-" + uid);
    EXPECT_EQ(cloud.window, window);
    EXPECT_TRUE(cloud.child);
    EXPECT_EQ(cloud.url, "vanto-cloud://localhost/edit/" + uid);
    EXPECT_TRUE(cloud.auto_resize);
    EXPECT_TRUE(cloud.init_scripts.empty());
    EXPECT_FALSE(webview(window).visible) << "the launcher page is still shown";
    EXPECT_EQ(shell_.platform().focused_window(), window);
    EXPECT_EQ(shell_.platform().window(window)->focused_webview, "cloud-" + uid);
    EXPECT_EQ(menu_source_of(shell_.app(), window), "cloud-" + uid);
    expect_locks_free("an open");
  }
}

TEST_F(OpenCloudProject, AnOpenProjectIsBroughtForwardFromAnyWindowAndNothingElseChanges) {
  // The project is opened from "launcher" and focus is then moved away, so the second open has a
  // project to bring forward from another window.
  ASSERT_EQ(open("launcher", "abc"), "null");
  ASSERT_TRUE(shell_.platform().focus("launcher-2"));

  // The answer is still "null", but the call only refocuses the existing window and view.
  // launcher-2 gets no child, keeps its launcher page shown and keeps its own menu source.
  EXPECT_EQ(open("launcher-2", "abc"), "null");
  EXPECT_EQ(shell_.platform().focused_window(), "launcher");
  EXPECT_EQ(shell_.platform().window("launcher")->focused_webview, "cloud-abc");
  EXPECT_THAT(children_of(shell_.platform(), "launcher-2"), ::testing::IsEmpty());
  EXPECT_TRUE(webview("launcher-2").visible);
  EXPECT_EQ(menu_source_of(shell_.app(), "launcher-2"), "launcher-2");
  EXPECT_THAT(children_of(shell_.platform(), "launcher"), ::testing::ElementsAre("cloud-abc"));

  // From its own window's (hidden) launcher page too.
  ASSERT_TRUE(shell_.platform().focus("launcher-2"));
  // Here the caller is the launcher page hidden under cloud-abc in the project's own window.
  EXPECT_EQ(open("launcher", "abc"), "null");
  EXPECT_EQ(shell_.platform().focused_window(), "launcher");

  // A failed focus is the answer, the window's or else the web view's.
  ASSERT_TRUE(shell_.platform().focus("launcher-2"));
  // Both failures are scripted up front. The first call stops at the window focus. The second
  // reaches the web view's focus, which shows the window failure did not recur.
  shell_.platform().fail("focus_window", "launcher", "the window manager refused");
  shell_.platform().fail("focus_webview", "cloud-abc", "the web view refused");
  EXPECT_EQ(open("launcher-2", "abc"), "error: the window manager refused");
  EXPECT_EQ(open("launcher-2", "abc"), "error: the web view refused");
  expect_locks_free("a failed bring-forward");
}

TEST_F(OpenCloudProject, AWindowHoldsOneProjectButOtherWindowsTheirOwn) {
  ASSERT_EQ(open("launcher", "abc"), "null");
  // A second uid in a window that already holds a cloud project is refused before any view is
  // added.
  EXPECT_EQ(open("launcher", "def"), close_current);

  // A local font opened with shell_.open fills launcher-1 as well, so a cloud open there gets the
  // same refusal.
  const auto sans = shell_.make_ufo("Sans.ufo");
  ASSERT_EQ(shell_.open("launcher-1", sans), "null");
  EXPECT_EQ(open("launcher-1", "def"), close_current);
  EXPECT_FALSE(shell_.app().webview("cloud-def").has_value());

  // A project in another window does not count.
  EXPECT_EQ(open("launcher-2", "def"), "null");
  EXPECT_THAT(children_of(shell_.platform(), "launcher"), ::testing::ElementsAre("cloud-abc"));
  EXPECT_THAT(children_of(shell_.platform(), "launcher-2"), ::testing::ElementsAre("cloud-def"));
  expect_locks_free("a refusal");
}

TEST_F(OpenCloudProject, AnInstallingUpdateRefusesEveryOpenEvenOfAnOpenProject) {
  // An open project exists, so the installing refusal must come before the bring-forward path. The
  // focus staying on launcher-2 confirms it.
  ASSERT_EQ(open("launcher", "abc"), "null");
  ASSERT_TRUE(shell_.platform().focus("launcher-2"));
  set_installing(true);
  EXPECT_EQ(open("launcher-2", "abc"), installing);
  EXPECT_EQ(shell_.platform().focused_window(), "launcher-2");
  EXPECT_EQ(open("launcher-1", "def"), installing);
  EXPECT_FALSE(shell_.app().webview("cloud-def").has_value());
  expect_locks_free("the installing refusal");

  set_installing(false);
  // Once the update state is poisoned, its lock's failure is the answer, and the session map is
  // left unheld.
  poison(*shell_.app().state<shell::SharedUpdateState>());
  EXPECT_EQ(open("launcher-1", "def"), poisoned);
  EXPECT_TRUE(shell_.map().try_lock().has_value());
}

TEST_F(OpenCloudProject, AFailedAttachLeavesTheLauncherPageShown) {
  // Each attach step fails in turn with no label given. After every failure, nothing the open did
  // is left: there is no cloud view, the launcher page is visible and the menu source is back on
  // the launcher.
  const std::vector<std::string> steps = {"add_child_webview", "hide_webview", "focus_webview"};
  for (const auto& step : steps) {
    shell_.platform().fail(step, std::nullopt, step + " failed");
    EXPECT_EQ(open("launcher-1", "abc"), "error: " + step + " failed");
    EXPECT_FALSE(shell_.app().webview("cloud-abc").has_value()) << step;
    EXPECT_TRUE(webview("launcher-1").visible) << step;
    EXPECT_EQ(menu_source_of(shell_.app(), "launcher-1"), "launcher-1") << step;
    expect_locks_free(step);
  }
  // The final open succeeds, so none of the scripted failures persists and none of the failed
  // attempts left anything that blocks a retry.
  EXPECT_EQ(open("launcher-1", "abc"), "null");
}

TEST_F(OpenCloudProject, WaitingForTheSessionMapHoldsNoWorker) {
  // The guard is held in an optional so that reset() can release it partway through the test while
  // the opens are queued.
  auto held_map = std::make_optional(shell_.map().lock());
  ASSERT_TRUE(held_map->has_value());
  // More opens waiting than there are workers.
  std::vector<std::future<framework::InvokeAnswer>> waiting;
  for (const char* window : {"launcher", "launcher-1", "launcher-2"}) {
    waiting.push_back(shell_.start_call(window, "open_cloud_project", {{"uid", "abc"}}));
  }
  // Commands that need a worker still answer, however long the opens wait.
  for (int probe = 0; probe < 5; ++probe) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // save_cloud_export from a launcher page is refused on its caller check, which does not touch
    // the map. Each answer within the probes shows a worker was still free.
    ASSERT_EQ(call("launcher", "save_cloud_export", {{"ticket", "t"}, {"format", "otf"}, {"name", "A"}}),
              "error: Cloud editor required")
        << "probe " << probe;
  }
  held_map.reset();

  std::vector<std::string> answers;
  for (auto& pending : waiting) {
    // The 30-second bound turns a deadlock into a failure instead of a hung test.
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    answers.push_back(test_support::answer_text(pending.get()));
  }
  // One of them opened it; the others brought it forward.
  EXPECT_THAT(answers, ::testing::Each("null"));
  // A second attach by any of the three opens would raise this count.
  EXPECT_EQ(shell_.platform().webviews().size(), 5u);
}

TEST(CloudUrlFilter, OnlyItsOwnEditorPageUnderACloudOriginPasses) {
  // The filter takes the page path. A URL passes only with the vanto-cloud scheme on host
  // localhost, or http on host vanto-cloud.localhost, with no user part and no explicit
  // non-default port. Scheme and host match in any case, the path must match exactly (case,
  // trailing slash and length), and the query and fragment are ignored.
  const auto filter = cloud::cloud_url_filter("/edit/abc");
  struct Case {
    std::string url;
    bool passes;
  };
  const std::vector<Case> cases = {
      {"vanto-cloud://localhost/edit/abc", true},
      {"vanto-cloud://localhost/edit/abc?x=1#top", true},
      {"http://vanto-cloud.localhost/edit/abc", true},
      {"http://vanto-cloud.localhost/edit/abc?x=1#top", true},
      {"HTTP://VANTO-CLOUD.LOCALHOST/edit/abc", true},
      {"vanto-cloud://localhost/edit/abc/", false},
      {"vanto-cloud://localhost/edit/ABC", false},
      {"vanto-cloud://localhost/edit/abcd", false},
      {"vanto-cloud://localhost/edit/def", false},
      {"vanto-cloud://localhost/", false},
      {"vanto-cloud://localhost:8080/edit/abc", false},
      {"http://vanto-cloud.localhost:80/edit/abc", true},  // the parser drops the default port
      {"http://vanto-cloud.localhost:81/edit/abc", false},
      {"vanto-cloud://user@localhost/edit/abc", false},
      {"vanto-cloud://other/edit/abc", false},
      {"https://vanto-cloud.localhost/edit/abc", false},
      {"vanto-editor://localhost/edit/abc", false},
      {"https://example.com/edit/abc", false},
  };
  for (const auto& c : cases) {
    auto url = support::url::Url::parse(c.url);
    // Every URL must parse, so a false result comes from the filter and not from a parse failure.
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(filter(*url), c.passes) << c.url;
  }
}

TEST_F(OpenCloudProject, TheWebViewIsKeptOnItsOwnPage) {
  ASSERT_EQ(open("launcher", "abc"), "null");
  // A new query on the same page is allowed, while another uid's page or a foreign site is
  // refused. The recorded URL stays the last allowed one.
  EXPECT_EQ(shell_.platform().navigate("cloud-abc", "vanto-cloud://localhost/edit/abc?reload=1"), true);
  EXPECT_EQ(shell_.platform().navigate("cloud-abc", "vanto-cloud://localhost/edit/def"), false);
  EXPECT_EQ(shell_.platform().navigate("cloud-abc", "https://example.com/"), false);
  EXPECT_EQ(webview("cloud-abc").url, "vanto-cloud://localhost/edit/abc?reload=1");
}

}  // namespace
}  // namespace cloud_test
