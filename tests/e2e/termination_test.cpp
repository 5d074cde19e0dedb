// The program asked to end by the system (a logout, a kill, Ctrl+C in a
// terminal) with a project open, on the GTK platform: it leaves by the same
// road as after its last window, so the runtime is stopped, the workspace
// folder goes and the window state is saved.

#include <gmock/gmock.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "stand_in_runtime_test.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using support::Json;

using TerminationTest = StandInRuntime;

TEST_F(TerminationTest, EachTerminationSignalEndsTheProgramByItsExitRoad) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    const std::string name = std::to_string(signal_number);
    const std::string home = "home-" + name;
    AppProcess* app = start_app({}, home);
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
    ASSERT_FALSE(fs::exists(window_state_file(home)));

    // To the program alone, as a kill would send it: its runtime is left to it.
    ASSERT_EQ(::kill(app->pid(), signal_number), 0);
    EXPECT_EQ(app->wait_exit(), std::optional<int>(0)) << app->transcript();
    const auto exited = control_.wait_for({.event = "exit", .pid = runtime});
    ASSERT_TRUE(exited);
    EXPECT_EQ((*exited)["reason"], "stdin_eof");
    EXPECT_FALSE(fs::exists(workspace));
    EXPECT_TRUE(saved_launcher_state(home).is_object());
  }
}

}  // namespace
}  // namespace e2e
