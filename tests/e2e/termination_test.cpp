// The program asked to end by the system (a logout, a kill, Ctrl+C in a
// terminal) with a project open, on the GTK platform: it leaves by the same
// road as after its last window, so the runtime is stopped, the workspace
// folder goes and the window state is saved; a terminal's Ctrl+C reaches the
// program alone, and a sign-in under way ends alone; a signal that came
// before the loop ran takes the same road.

#include <gmock/gmock.h>
#include <signal.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/start_hold.hpp"
#include "common/eventually.hpp"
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

// A signal that comes after the process set-up but before the loop runs
// (the program held there until the signal has been sent), while a thread
// the web engine's library started before main still takes it: the loop acts
// on it once it runs, so the program ends by its exit road, the launcher's
// state saved, with its own exit code and not by the signal.
TEST_F(TerminationTest, ASignalBeforeTheLoopRunsEndsTheProgramByItsExitRoad) {
  app_environment_.push_back(std::string(e2e_app::hold_after_set_up_variable) + "=1");
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string name = "before-loop-" + std::to_string(signal_number);
    SCOPED_TRACE(name + " " + strsignal(signal_number));
    AppProcess* app = start_app({}, name, VANTO_E2E_APP, false);
    ASSERT_TRUE(app);
    ASSERT_TRUE(app->wait_for_line("SET UP")) << app->transcript();
    ASSERT_EQ(::kill(app->pid(), signal_number), 0);
    const auto sent = app->send_line("go");
    ASSERT_TRUE(sent) << sent.error();
    EXPECT_EQ(app->wait_exit(), std::optional<int>(0)) << app->transcript();
    EXPECT_TRUE(saved_launcher_state(name).is_object());
  }
}

// A sign-in under way when the program is asked to end goes by the exit
// road, the run alone: what it started lives on, a browser it opened (in
// its process group, its streams elsewhere) and a child that keeps its
// output streams open alike. A Ctrl+C to the program's whole group does not
// reach the run's group, where the browser is.
TEST_F(TerminationTest, ASignInUnderWayEndsByTheExitRoadAndWhatItStartedLivesOn) {
  const fs::path site = temp_ / "resources" / "local-runtime/vanto-local/_internal/desktop-site";
  fs::create_directories(site.parent_path());
  // Never reached: the sign-in does not end.
  std::ofstream(site) << "http://127.0.0.1:9\n";
  app_environment_.push_back("VANTO_E2E_RESOURCE_DIR=" + (temp_ / "resources").string());
  control_.behave("cloud-login", {{"turns", Json::array({{{"browser_ms", 120000},
                                                          {"keep_pipes_ms", 120000},
                                                          {"hold_until", (control_.folder() / "never").string()}}})}});
  struct Case {
    int signal_number;
    bool whole_group;
  };
  std::size_t runs = 0;
  for (const Case& signalled : {Case{SIGTERM, false}, Case{SIGINT, true}}) {
    const std::string name = (signalled.whole_group ? "group-" : "program-") + std::to_string(signalled.signal_number);
    SCOPED_TRACE(name + " " + strsignal(signalled.signal_number));
    AppProcess* app = start_app({}, name);
    ASSERT_TRUE(app);
    auto asked = app->run_in_page("launcher", "window.__vantoIpc.invoke('cloud_projects'); return 'asked';");
    ASSERT_TRUE(asked) << asked.error();
    // This run's records: each earlier case left one of each.
    const auto nth = [&](const char* event) -> std::optional<Json> {
      std::optional<Json> found;
      test_support::eventually(
          [&] {
            const auto records = control_.records({.event = event, .key = "cloud-login"});
            if (records.size() > runs) found = records[runs];
            return found.has_value();
          },
          std::chrono::seconds(120));
      return found;
    };
    const auto browser_record = nth("browser");
    const auto keeper_record = nth("keeper");
    test_support::LeftoverProcesses leftovers;
    for (const auto& [record, field] :
         {std::pair{&browser_record, "browser_pid"}, std::pair{&keeper_record, "keeper_pid"}}) {
      if (*record) leftovers.add((**record)[field].get<int>());
    }
    ASSERT_TRUE(browser_record) << "the sign-in did not start its browser";
    ASSERT_TRUE(keeper_record) << "the sign-in did not start its keeper";
    ++runs;
    const int run = (*keeper_record)["pid"].get<int>();
    const int browser = (*browser_record)["browser_pid"].get<int>();
    const int keeper = (*keeper_record)["keeper_pid"].get<int>();
    leftovers.add(run);

    ASSERT_EQ(::kill(signalled.whole_group ? -app->pid() : app->pid(), signalled.signal_number), 0);
    EXPECT_EQ(app->wait_exit(), std::optional<int>(0)) << app->transcript();
    EXPECT_TRUE(test_support::ended_within(run)) << "the sign-in outlived the program";
    EXPECT_TRUE(test_support::running_unkilled(browser)) << "the browser the sign-in opened was ended with it";
    EXPECT_TRUE(test_support::running_unkilled(keeper)) << "the child keeping the sign-in's streams was ended";
  }
}

}  // namespace
}  // namespace e2e
