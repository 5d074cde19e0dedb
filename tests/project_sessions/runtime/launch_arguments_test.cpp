// What a launched runtime is given: its arguments on each road, its
// workspace, its environment and its standard streams, as the stand-in
// runtime records them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "common/local_runtime/runtime_folders.hpp"
#include "launch_harness.hpp"
#include "project_sessions/runtime/kill_local_runtime.hpp"
#include "project_sessions/runtime_sessions.hpp"

namespace {

namespace fs = std::filesystem;
using project_sessions_test::Json;
using project_sessions_test::LaunchHarness;
using project_sessions_test::ProjectOptions;

// One way of opening a project, given as the options passed to launch, with the arguments the
// runtime must get before the fixed tail.
struct RoadCase {
  const char* name;
  ProjectOptions options;
  std::vector<std::string> expected_options;  // before "--project"
};

void PrintTo(const RoadCase& c, std::ostream* out) { *out << c.name; }

class LaunchArguments : public ::testing::TestWithParam<RoadCase> {};

// The runtime must record exactly one start whose argv is this case's options followed by the
// project path, "--port 0" and "--parent-stdin".
TEST_P(LaunchArguments, ComeInTheRuntimesOrder) {
  const RoadCase& road = GetParam();
  LaunchHarness harness;
  ASSERT_TRUE(harness.started());
  // The key holds a space, so the project path is only correct if it reaches argv as a single
  // argument.
  const std::string key = std::string(road.name) + " Font.ufo";

  auto launched = harness.launch(key, road.options);
  ASSERT_TRUE(launched) << launched.error();
  project_sessions_test::KillAtEnd kill_at_end(launched->child);

  auto started = harness.control().records({.event = "start", .key = key});
  ASSERT_EQ(started.size(), 1u);
  std::vector<std::string> expected = road.expected_options;
  // For NewUfo, for example:
  // {"--destination","new","--charset","latin-basic","--project","/projects/NewUfo
  // Font.ufo","--port","0","--parent-stdin"}.
  expected.insert(expected.end(), {"--project", LaunchHarness::project(key).string(), "--port", "0", "--parent-stdin"});
  EXPECT_EQ(started[0].at("argv").get<std::vector<std::string>>(), expected);
  // No key filter, so the check covers every record the runtime made.
  EXPECT_TRUE(harness.control().records({.event = "bad_arguments"}).empty());
}

// Across these cases the order is destination, then charset, then import-file. "--open-existing"
// appears only when neither charset nor source is given, and a given empty string counts as given.
INSTANTIATE_TEST_SUITE_P(
    Roads, LaunchArguments,
    ::testing::Values(RoadCase{"OpenExisting", {}, {"--open-existing"}},
                      RoadCase{"NewUfo",
                               {.charset = "latin-basic", .destination = "new"},
                               {"--destination", "new", "--charset", "latin-basic"}},
                      RoadCase{"ImportIntoUfo",
                               {.source = "/fonts/Sans Bold.otf", .destination = "1700000000123456789"},
                               {"--destination", "1700000000123456789", "--import-file", "/fonts/Sans Bold.otf"}},
                      RoadCase{"ImportIntoFamily", {.source = "/fonts/Sans.ttf"}, {"--import-file", "/fonts/Sans.ttf"}},
                      // The destination alone does not make a new project.
                      RoadCase{"DestinationAlone", {.destination = "new"}, {"--open-existing", "--destination", "new"}},
                      RoadCase{"CharsetAlone", {.charset = "cyrillic"}, {"--charset", "cyrillic"}},
                      RoadCase{"EverythingGiven",
                               {.charset = "greek", .source = "/fonts/A.otf", .destination = "new"},
                               {"--destination", "new", "--charset", "greek", "--import-file", "/fonts/A.otf"}},
                      // Given, though empty: passed on as it is, and it counts as given.
                      RoadCase{
                          "EmptyValues", {.charset = "", .destination = ""}, {"--destination", "", "--charset", ""}}),
    [](const ::testing::TestParamInfo<RoadCase>& param) { return std::string(param.param.name); });

TEST(LaunchedRuntime, GetsAPrivateWorkspaceItsFamilyFileVariableAndAnInputPipe) {
  // A value the shell itself was started with: the runtime gets its own in
  // place of it, and the shell's stays as it was.
  test_support::ScopedEnvironment stale;
  // Set before the harness starts the application, so the application inherits the stale value,
  // and the runtime must still receive the workspace path instead.
  stale.set("VANTO_FAMILY_DESTINATION", "/stale/family");
  LaunchHarness harness;
  ASSERT_TRUE(harness.started());
  auto launched = harness.launch("Workspace.ufo");
  ASSERT_TRUE(launched) << launched.error();
  project_sessions_test::KillAtEnd kill_at_end(launched->child);

  const fs::path workspace = launched->workspace.path();
  // The workspace is created directly in the harness's private TMPDIR.
  EXPECT_EQ(workspace.parent_path(), harness.temporary_folder()) << "not in the system's temporary folder";
  EXPECT_TRUE(std::regex_match(workspace.filename().string(), std::regex(R"(\.tmp[A-Za-z0-9]{6})")))
      << workspace.filename();
  // Zero-initialised, so a failed stat leaves no stale fields behind.
  struct stat facts {};
  ASSERT_EQ(::stat(workspace.c_str(), &facts), 0);
  EXPECT_TRUE(S_ISDIR(facts.st_mode));
  // Masking with 07777 keeps the setuid, setgid and sticky bits as well as the permissions, so any
  // extra bit fails the check.
  EXPECT_EQ(facts.st_mode & 07777, 0700u);
  // The workspace is the only entry in the private folder: the launch made nothing else there.
  EXPECT_EQ(harness.temporary_entries(), std::vector<fs::path>{workspace});

  auto started = harness.control().records({.event = "start", .key = "Workspace.ufo"});
  ASSERT_EQ(started.size(), 1u);
  const Json& start = started[0];
  // At start-up the family path points inside the workspace. Its folder exists, but no file has
  // been made there yet.
  EXPECT_EQ(start.at("family_destination"), (workspace / "family").string());
  EXPECT_EQ(start.at("family_folder_exists"), true);
  EXPECT_EQ(start.at("family_file_exists"), false);
  // symlink_status also catches a dangling link, which exists() would miss.
  EXPECT_FALSE(fs::exists(fs::symlink_status(workspace / "family")));
  EXPECT_EQ(start.at("stdin_kind"), "pipe");
  // The runtime runs in the test program's own current folder.
  EXPECT_EQ(start.at("working_folder"), fs::current_path().string());
  EXPECT_EQ(start.at("program"), test_support::local_runtime::stand_in_program().string());
  // The variable is the runtime's alone.
  ASSERT_NE(std::getenv("VANTO_FAMILY_DESTINATION"), nullptr);
  EXPECT_STREQ(std::getenv("VANTO_FAMILY_DESTINATION"), "/stale/family");

  // The child keeps only its input; the output pipes went to the threads.
  EXPECT_FALSE(launched->child.take_stdout().has_value());
  EXPECT_FALSE(launched->child.take_stderr().has_value());
  auto announced = harness.control().records({.event = "announced", .key = "Workspace.ufo"});
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(launched->address.href(), announced[0].at("url").get<std::string>());
  EXPECT_EQ(project_sessions_test::home_page_status(launched->address), 200);

  // Its input is the pipe the session keeps: closing it ends the runtime.
  (void)launched->child.take_stdin();
  // The runtime records end of input once the taken pipe end is dropped at the end of the previous
  // statement.
  EXPECT_TRUE(harness.control().wait_for({.event = "stdin_eof", .key = "Workspace.ufo"}).has_value());
}

// The environment names a link to the runtime. The recorded program must be that named path, not
// the file the link resolves to.
TEST(LaunchedRuntime, ALinkToTheRuntimeIsFollowedAndRunAsNamed) {
  test_support::TempDir folder;
  const auto location = test_support::local_runtime::make_runtime_folder(folder.path());
  LaunchHarness harness(location.runtime.string());
  ASSERT_TRUE(harness.started());
  auto launched = harness.launch("Linked.ufo");
  ASSERT_TRUE(launched) << launched.error();
  project_sessions_test::KillAtEnd kill_at_end(launched->child);
  auto started = harness.control().records({.event = "start", .key = "Linked.ufo"});
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].at("program"), location.runtime.string());
}

}  // namespace
