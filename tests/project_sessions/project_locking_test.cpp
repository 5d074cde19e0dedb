// Who waits for the session map, and on which thread: an open_project that
// holds the map while its runtime is slow to announce, against the other
// commands, a second open of the same project, and the program's exit; and a
// close_project that needs the UI thread while the exit waits for the map.
// Each announce is held by the stand-in until the test creates a file, so
// nothing here depends on how long anything takes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "common/headless/held_workers.hpp"
#include "common/headless/seen_event.hpp"
#include "platform/headless/headless_platform.hpp"
#include "project_shell.hpp"
#include "runtime_sessions.hpp"
#include "shell/run_events.hpp"
#include "shell/startup.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using support::Json;
using test_support::SeenEvent;

bool answered(std::future<framework::InvokeAnswer>& pending) {
  return pending.wait_for(0s) == std::future_status::ready;
}

std::string answer_of(std::future<framework::InvokeAnswer>& pending) {
  if (pending.wait_for(60s) != std::future_status::ready) return "no answer";
  return answer_text(pending.get());
}

// A project whose runtime holds its first line until release() is called.
class HeldAnnounce {
 public:
  HeldAnnounce(const ProjectShell& shell, const std::string& name)
      : release_file_(shell.projects() / (name + ".release")), project_(shell.make_ufo(name)) {
    shell.control().behave(name, {{"announce.hold_until", release_file_.string()}});
  }
  ~HeldAnnounce() { release(); }

  const fs::path& project() const { return project_; }
  void release() const { std::ofstream(release_file_).put('x'); }

 private:
  fs::path release_file_;
  fs::path project_;
};

bool saw_exit(test_support::HeadlessApp& harness) {
  return harness.wait_for_events([](const std::vector<SeenEvent>& events) {
    return std::ranges::find(events, SeenEvent::exit()) != events.end();
  });
}

TEST(ProjectLocking, AnOpenWaitingForItsRuntimeHoldsNoWorkerAndNoOtherCommand) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2));
  const HeldAnnounce slow(shell, "Slow.ufo");
  const fs::path font = shell.make_file("Font.otf");
  std::ofstream(font) << "single\r\n";

  auto holding = shell.start_call("launcher-1", "open_project", {{"project", slow.project().string()}});
  ASSERT_TRUE(shell.control().wait_for({.event = "start", .key = "Slow.ufo"}));
  // Another open waits for the map behind it.
  auto waiting = shell.start_call("launcher-2", "open_project", {{"project", shell.make_ufo("Other.ufo").string()}});

  // Both workers are free to take other work...
  {
    test_support::HeldWorkers held(shell.app().runtime());
    EXPECT_TRUE(held.wait_until_all_held(10s));
  }
  // ...and commands on the UI thread and on the workers are answered.
  EXPECT_EQ(shell.call("launcher-3", "update_menu", {{"enabled", Json::array()}, {"checked", Json::array()}}), "null");
  EXPECT_EQ(shell.call("launcher-3", "project_destination", {{"project", (shell.projects() / "New.ufo").string()}}),
            "new");
  EXPECT_EQ(shell.call("launcher-3", "import_kind", {{"source", font.string()}}), "single");
  EXPECT_FALSE(answered(holding));
  EXPECT_FALSE(answered(waiting));

  slow.release();
  EXPECT_EQ(answer_of(holding), "null");
  EXPECT_EQ(answer_of(waiting), "null");
  EXPECT_EQ(shell.sessions().size(), 2u);
}

TEST(ProjectLocking, TwoOpensOfOneProjectFromTwoWindowsMakeOneSession) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2));
  const HeldAnnounce sans(shell, "Sans.ufo");

  auto first = shell.start_call("launcher-1", "open_project", {{"project", sans.project().string()}});
  ASSERT_TRUE(shell.control().wait_for({.event = "start", .key = "Sans.ufo"}));
  auto second = shell.start_call("launcher-2", "open_project", {{"project", sans.project().string()}});
  sans.release();

  EXPECT_EQ(answer_of(first), "null");
  EXPECT_EQ(answer_of(second), "null");
  EXPECT_EQ(shell.control().records({.event = "start"}).size(), 1u);
  ASSERT_EQ(shell.sessions().size(), 1u);
  EXPECT_EQ(shell.sessions()[0].window, "launcher-1");
  EXPECT_THAT(children_of(shell.platform(), "launcher-2"), testing::IsEmpty());
  // The second open brought the first window forward.
  EXPECT_EQ(shell.platform().focused_window(), "launcher-1");
}

TEST(ProjectLocking, TheExitWaitsForAnOpenThatNeedsTheUiThreadAndThenStopsWhatItOpened) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2));
  const HeldAnnounce slow(shell, "Slow.ufo");
  auto opening = shell.start_call("launcher-1", "open_project", {{"project", slow.project().string()}});
  const auto started = shell.control().wait_for({.event = "start", .key = "Slow.ufo"});
  ASSERT_TRUE(started);

  auto finished = std::async(std::launch::async, [&shell] { return shell.harness().finish(60s); });
  ASSERT_TRUE(saw_exit(shell.harness()));
  // The exit handler now waits for the map on the UI thread, and the open,
  // once its runtime has announced, needs the UI thread for its editor.
  slow.release();

  const auto outcome = finished.get();
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  EXPECT_EQ(outcome->exit_code, 0);
  EXPECT_EQ(answer_of(opening), "null");
  const int pid = (*started)["pid"].get<int>();
  EXPECT_TRUE(shell.control().wait_for({.event = "stdin_eof", .pid = pid}));
  EXPECT_TRUE(shell.sessions().empty());
}

TEST(ProjectLocking, TheExitHandlerWaitingForTheMapServesTheWebViewCloseOfACloseHoldingIt) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2));
  ASSERT_EQ(shell.open("launcher-1", shell.make_ufo("Sans.ufo")), "null");
  const SessionView session = shell.session_in("launcher-1").value();
  const framework::App& app = shell.app();
  project_sessions::LocalSessionMap& map = shell.map();

  auto closing = shell.start_call(session.editor, "close_project");
  // On the UI thread, once the close holds the map (and so is about to ask
  // the UI thread to close its web view, or has asked already): the exit
  // handler, as the program's exit runs it.
  std::promise<void> handled;
  app.post_to_ui([&app, &map, &handled] {
    (void)eventually([&map] { return !map.try_lock().has_value(); });
    framework::RunEvent exit = framework::RunEvent::exit();
    shell::handle_run_event(app, exit);
    handled.set_value();
  });

  ASSERT_EQ(handled.get_future().wait_for(60s), std::future_status::ready);
  EXPECT_EQ(answer_of(closing), "null");
  EXPECT_FALSE(shell.platform().webview(session.editor).has_value());
  EXPECT_TRUE(shell.control().wait_for({.event = "stdin_eof", .pid = session.pid}));
  EXPECT_TRUE(shell.sessions().empty());
}

// The exit holds the map from taking the sessions out until their runtimes
// have stopped, so an open that reaches the map meanwhile (its call came
// just before the exit, its task waited for a worker) cannot start a second
// runtime on a project whose runtime is still ending: one runtime per
// project, always. Whether that open then starts its runtime at all depends
// on whether its window is still there; if it does, only after the other's end.
TEST(ProjectLocking, AnOpenReachingTheMapDuringTheExitStartsNoRuntimeBeforeTheStoppedOneHasEnded) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2));
  // Ends a while after its input closes, well within the exit's 5 seconds.
  shell.control().behave("Sans.ufo", {{"on_stdin_eof", {{"exit_after_ms", 2500}}}});
  const fs::path sans = shell.make_ufo("Sans.ufo");
  ASSERT_EQ(shell.open("launcher-1", sans), "null");
  const int first = shell.session_in("launcher-1").value().pid;

  std::future<framework::InvokeAnswer> reopening;
  std::future<framework::Result<framework::RunOutcome>> finished;
  {
    test_support::HeldWorkers held(shell.app().runtime());
    ASSERT_TRUE(held.wait_until_all_held());
    // The open of the same project from another window: dispatched, its task
    // waiting for a worker.
    reopening = shell.start_call("launcher-2", "open_project", {{"project", sans.string()}});
    finished = std::async(std::launch::async, [&shell] { return shell.harness().finish(60s); });
    // The exit handler has taken the session out and closed its input; now
    // it waits for the runtime to end.
    ASSERT_TRUE(shell.control().wait_for({.event = "stdin_eof", .pid = first}));
  }

  (void)answer_of(reopening);
  const auto outcome = finished.get();
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  const auto records = shell.control().records({.key = "Sans.ufo"});
  std::optional<std::size_t> first_exit;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Json& record = records[i];
    if (record["event"] == "exit" && record["pid"] == first) first_exit = i;
    if (record["event"] == "start" && record["pid"] != first) {
      EXPECT_TRUE(first_exit.has_value())
          << "a second runtime started while the first was still ending: " << Json(records).dump();
    }
  }
  EXPECT_TRUE(first_exit.has_value()) << Json(records).dump();
}

// The shell's options with the headless platform, which `made` hands to the
// test's thread once the shell has built it.
shell::StartupOptions options_handing_over_the_platform(std::promise<platform::headless::HeadlessPlatform*>& made) {
  shell::StartupOptions options;
  options.make_platform = [&made](const framework::Context&) -> support::Result<std::unique_ptr<framework::Platform>> {
    auto platform = std::make_unique<platform::headless::HeadlessPlatform>();
    made.set_value(platform.get());
    return std::unique_ptr<framework::Platform>(std::move(platform));
  };
  return options;
}

// In the child process of the death test: the shell as main runs it, with
// the process ended by the run's end. A thread opens a project whose runtime
// is slow to announce, asks the program to exit meanwhile, then lets the
// announce go.
void exit_during_an_announce(const HeldAnnounce& slow, const test_support::local_runtime::RuntimeControl& control) {
  std::promise<platform::headless::HeadlessPlatform*> made;
  auto platform_made = made.get_future();
  shell::StartupOptions options = options_handing_over_the_platform(made);
  options.extra_commands = [](const framework::App& app, framework::Invocation& invocation) {
    if (invocation.name != "test_exit") return false;
    app.exit(0);
    invocation.responder.resolve(nullptr);
    return true;
  };
  options.end_process_after_run = true;
  std::thread([&] {
    auto* platform = platform_made.get();
    while (!platform->invoke("launcher", "open_project", Json{{"project", slow.project().string()}})) {
      std::this_thread::sleep_for(5ms);
    }
    if (!control.wait_for({.event = "start", .key = "Slow.ufo"})) return;
    (void)platform->invoke("launcher", "test_exit");
    slow.release();
  }).detach();
  (void)shell::run_shell({}, std::move(options));
}

TEST(ProjectLocking, TheProgramEndsWhenItExitsDuringAnAnnounce) {
  // Forked without a new program, so the child shares this test's folders;
  // this process has no thread of its own yet.
  GTEST_FLAG_SET(death_test_style, "fast");
  ProjectShell shell;  // the environment and the folders; never started here
  const HeldAnnounce slow(shell, "Slow.ufo");
  EXPECT_EXIT(exit_during_an_announce(slow, shell.control()), testing::ExitedWithCode(0), "");

  const auto started = shell.control().records({.event = "start", .key = "Slow.ufo"});
  ASSERT_EQ(started.size(), 1u);
  const int pid = started[0]["pid"].get<int>();
  // The exit handler stopped the project that opened meanwhile.
  EXPECT_TRUE(shell.control().wait_for({.event = "stdin_eof", .pid = pid}));
  EXPECT_TRUE(eventually([pid] { return !process_running(pid); }));
}

// In the child process of the death test: the shell as main runs it. A
// thread opens a project whose runtime ignores its closed input, gives the
// program a second window and destroys the project's window; once the
// runtime's input has closed (the session is out of the map and its stop is
// under way, detached) it closes the other window, the last, so the program
// ends.
void exit_while_a_destroyed_window_stops(const fs::path& project,
                                         const test_support::local_runtime::RuntimeControl& control) {
  std::promise<platform::headless::HeadlessPlatform*> made;
  auto platform_made = made.get_future();
  shell::StartupOptions options = options_handing_over_the_platform(made);
  options.end_process_after_run = true;
  std::thread([&] {
    auto* platform = platform_made.get();
    const auto answered = [platform](const framework::Label& caller, const std::string& command, Json arguments) {
      for (;;) {
        if (auto pending = platform->invoke(caller, command, arguments)) {
          return pending->wait_for(60s) == std::future_status::ready && answer_text(pending->get()) == "null";
        }
        std::this_thread::sleep_for(5ms);
      }
    };
    if (!answered("launcher", "open_project", Json{{"project", project.string()}})) return;
    if (!answered("launcher", "new_project_window", Json::object())) return;
    if (!platform->destroy("launcher")) return;
    if (!control.wait_for({.event = "stdin_eof", .key = project.filename().string()})) return;
    (void)platform->request_close("launcher-1");
  }).detach();
  (void)shell::run_shell({}, std::move(options));
}

// A destroyed window's session is stopped detached: the program's exit waits
// for that stop, which ends by removing the workspace folder, before the
// process ends.
TEST(ProjectLocking, TheProgramEndsOnlyOnceADestroyedWindowsProjectHasBeenStopped) {
  // Forked without a new program, so the child shares this test's folders;
  // this process has no thread of its own yet.
  GTEST_FLAG_SET(death_test_style, "fast");
  ProjectShell shell;  // the environment and the folders; never started here
  const fs::path project = shell.make_ufo("Deaf.ufo");
  shell.control().behave("Deaf.ufo", {{"on_stdin_eof", "ignore"}});
  EXPECT_EXIT(exit_while_a_destroyed_window_stops(project, shell.control()), testing::ExitedWithCode(0), "");

  const auto started = shell.control().records({.event = "start", .key = "Deaf.ufo"});
  ASSERT_EQ(started.size(), 1u);
  const int pid = started[0]["pid"].get<int>();
  KillPidAtEnd cleanup(pid);
  ASSERT_TRUE(shell.control().wait_for({.event = "stdin_eof", .pid = pid})) << "the child gave up before the destroy";
  const fs::path workspace = fs::path(started[0]["family_destination"].get<std::string>()).parent_path();
  EXPECT_FALSE(fs::exists(workspace)) << "the program ended while the stop was under way: " << workspace;
}

}  // namespace
}  // namespace project_sessions_test
