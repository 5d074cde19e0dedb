// The program asked to end by the system (a logout, a kill, Ctrl+C in a
// terminal) with a project open, on the GTK platform: it leaves by the same
// road as after its last window, so the runtime is stopped, the workspace
// folder goes and the window state is saved; a terminal's Ctrl+C reaches the
// program alone.

#include <gmock/gmock.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/process_watch.hpp"
#include "stand_in_runtime_test.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::Json;

using TerminationTest = StandInRuntime;

// A kill reaches the program alone. Ctrl+C in a terminal (SIGINT), a
// terminal closed (SIGHUP) or a kill of the whole group reach every process
// of the program's group: the runtime leads a group of its own, so it ends
// only when the program closes its input; WebKit's own processes stay in the
// program's group but inherit its block of these signals, so the program
// still ends by its exit road, with its own exit code.
struct TerminationCase {
  const char* name;  // the case's program's home, and its project's name
  int signal_number;
  bool whole_group;
};

// Each case is a test of its own: it starts a program, opens a project and
// takes the whole exit road, which beside a load of twice the cores takes
// from a few seconds to most of a minute, most of it the program's start.
// Six in a row ran past one test's limit.
class TerminationSignalTest : public StandInRuntime, public ::testing::WithParamInterface<TerminationCase> {};

TEST_P(TerminationSignalTest, EndsTheProgramByItsExitRoad) {
  const TerminationCase& signalled = GetParam();
  const std::string name = signalled.name;
  SCOPED_TRACE(name + " " + strsignal(signalled.signal_number));
  AppProcess* app = start_app({}, name);
  ASSERT_TRUE(app);
  const fs::path project = temp_ / "projects" / (name + ".ufo");
  fs::create_directories(project);
  auto opened = app->run_in_page("launcher", "return await window.__vantoIpc.invoke('open_project', { project: " +
                                                 Json(fs::canonical(project).string()).dump() + " });");
  ASSERT_TRUE(opened) << opened.error();
  ASSERT_EQ(opened->value("value", Json("no value")), Json(nullptr)) << opened->dump();
  const auto started = control_.wait_for({.event = "start", .key = name + ".ufo"});
  ASSERT_TRUE(started);
  const int runtime = (*started)["pid"].get<int>();
  const fs::path workspace = fs::path((*started)["family_destination"].get<std::string>()).parent_path();
  ASSERT_TRUE(fs::is_directory(workspace));
  ASSERT_FALSE(fs::exists(window_state_file(name)));

  ASSERT_EQ(::kill(signalled.whole_group ? -app->pid() : app->pid(), signalled.signal_number), 0);
  EXPECT_EQ(app->wait_exit(), std::optional<int>(0)) << app->transcript();
  const auto exited = control_.wait_for({.event = "exit", .pid = runtime});
  ASSERT_TRUE(exited) << "the runtime ended without its own exit";
  EXPECT_EQ((*exited)["reason"], "stdin_eof");
  EXPECT_FALSE(fs::exists(workspace));
  EXPECT_TRUE(saved_launcher_state(name).is_object());
}

INSTANTIATE_TEST_SUITE_P(EachSignal, TerminationSignalTest,
                         ::testing::Values(TerminationCase{"program_SIGTERM", SIGTERM, false},
                                           TerminationCase{"program_SIGINT", SIGINT, false},
                                           TerminationCase{"program_SIGHUP", SIGHUP, false},
                                           TerminationCase{"group_SIGINT", SIGINT, true},
                                           TerminationCase{"group_SIGHUP", SIGHUP, true},
                                           TerminationCase{"group_SIGTERM", SIGTERM, true}),
                         [](const ::testing::TestParamInfo<TerminationCase>& tested) { return tested.param.name; });

// A sign-in under way when the program is asked to end goes with everything
// it started (a browser it opened would hold its output streams).
TEST_F(TerminationTest, ASignInUnderWayEndsWithWhatItStartedByTheExitRoad) {
  const fs::path site = temp_ / "resources" / "local-runtime/vanto-local/_internal/desktop-site";
  fs::create_directories(site.parent_path());
  // Never reached: the sign-in does not end.
  std::ofstream(site) << "http://127.0.0.1:9\n";
  app_environment_.push_back("VANTO_E2E_RESOURCE_DIR=" + (temp_ / "resources").string());
  control_.behave(
      "cloud-login",
      {{"turns", Json::array({{{"keep_pipes_ms", 50000}, {"hold_until", (control_.folder() / "never").string()}}})}});
  AppProcess* app = start_app();
  ASSERT_TRUE(app);
  auto asked = app->run_in_page("launcher", "window.__vantoIpc.invoke('cloud_projects'); return 'asked';");
  ASSERT_TRUE(asked) << asked.error();
  const auto sign_in = control_.wait_for({.event = "keeper", .key = "cloud-login"});
  ASSERT_TRUE(sign_in) << "the sign-in did not start its child";
  const int run = (*sign_in)["pid"].get<int>();
  const int keeper = (*sign_in)["keeper_pid"].get<int>();

  ASSERT_EQ(::kill(app->pid(), SIGTERM), 0);
  EXPECT_EQ(app->wait_exit(), std::optional<int>(0)) << app->transcript();
  EXPECT_TRUE(test_support::ended_within(run)) << "the sign-in outlived the program";
  EXPECT_TRUE(test_support::ended_within(keeper)) << "what the sign-in started outlived the program";
  for (const int pid : {run, keeper}) {
    if (test_support::process_running(pid)) ::kill(pid, SIGKILL);
  }
}

}  // namespace
}  // namespace e2e
