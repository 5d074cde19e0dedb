// The folders the shell finds the stand-in in, and the records as the tests
// read them while several runs write at once.

#include "common/local_runtime/runtime_folders.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>

#include "common/temp_dir.hpp"
#include "stand_in_run.hpp"
#include "support/process/run.hpp"

namespace stand_in_test {
namespace {

using test_support::local_runtime::make_default_location;
using test_support::local_runtime::make_runtime_folder;
using test_support::local_runtime::RuntimeLocation;
using test_support::local_runtime::stand_in_program;

// The location runs: an inspection through the path the shell would take.
void expect_runnable(const std::filesystem::path& runtime) {
  // A control folder of its own, so only this run's records are read.
  RuntimeControl control;
  test_support::TempDir fonts;
  // The inspection run is expected to print exactly this content back.
  std::ofstream(fonts / "a.otf") << "single\n";
  support::process::Command command;
  command.program = runtime;
  command.args = {"--inspect-import", (fonts / "a.otf").string()};
  // The control folder reaches the run only through its environment.
  command.extra_env.push_back(control.environment());
  auto output = support::process::run_to_completion(command);
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->status, 0);
  EXPECT_EQ(output->stdout_bytes, "single\n");
  auto start = control.records({.event = "start"});
  ASSERT_EQ(start.size(), 1u);
  // Argument zero as given is the link's path, not stand_in_program().
  EXPECT_EQ(start[0]["program"], runtime.string()) << "run through the path given, not the link's target";
}

TEST(StandInLocation, ARuntimeFolderHoldsALinkToTheStandInAndAnEmptyCharsetsFolder) {
  test_support::TempDir folder;
  const RuntimeLocation location = make_runtime_folder(folder.path());
  EXPECT_EQ(location.runtime, folder / "vanto-local");
  EXPECT_TRUE(std::filesystem::is_symlink(location.runtime));
  EXPECT_EQ(std::filesystem::read_symlink(location.runtime), stand_in_program());
  EXPECT_EQ(location.charsets, folder / "_internal" / "charsets");
  EXPECT_TRUE(std::filesystem::is_directory(location.charsets));
  EXPECT_TRUE(std::filesystem::is_empty(location.charsets));
  expect_runnable(location.runtime);
}

TEST(StandInLocation, TheDefaultLocationLiesAmongTheProgramsResources) {
  test_support::TempDir folder;
  const auto program = folder / "vanto_local_desktop";
  // A plain file is enough here, because make_default_location uses only its parent folder.
  std::ofstream(program) << "the program under test, copied here by the test";
  const RuntimeLocation location = make_default_location(program);
  EXPECT_EQ(location.runtime, folder / "local-runtime" / "vanto-local" / "vanto-local");
  EXPECT_EQ(location.charsets, folder / "local-runtime" / "vanto-local" / "_internal" / "charsets");
  EXPECT_TRUE(std::filesystem::is_directory(location.charsets));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(program)))
      << "the program itself is left as the test placed it";
  expect_runnable(location.runtime);
}

TEST(StandInRecords, RunsRecordingAtOnceNeverInterleaveTheirLines) {
  // Long arguments make long lines, which would show any interleaving as a
  // line that is not JSON (records() fails the test on one).
  constexpr int runs = 8;
  RuntimeControl control;
  test_support::TempDir fonts;
  const std::string padding(20000, 'x');
  std::vector<std::unique_ptr<StandInRun>> started;
  for (int index = 0; index < runs; ++index) {
    const auto file = fonts / ("font-" + std::to_string(index) + ".otf");
    std::ofstream(file) << "single";
    // The extra padding argument makes each run's arguments bad, so each records three events and
    // exits with status 2.
    started.push_back(std::make_unique<StandInRun>(
        control, RunSetting{{"--inspect-import", file.string(), padding}, std::nullopt, true}));
  }
  std::set<int> pids;
  for (auto& run : started) {
    // All eight runs are started before any is waited on, so they write their records at the same
    // time.
    EXPECT_EQ(run->exit_status(), 2);
    pids.insert(run->pid());
  }

  const auto all = control.records();
  // 8 runs × 3 records = 24.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(runs * 3)) << "start, bad_arguments and exit of each run";
  for (const int pid : pids) {
    SCOPED_TRACE(pid);
    const auto own = control.records({.pid = pid});
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(own[0]["event"], "start");
    // argv holds the arguments after argument zero, so index 2 is the padding.
    EXPECT_EQ(own[0]["argv"][2], padding);
    EXPECT_EQ(own[1]["event"], "bad_arguments");
    EXPECT_EQ(own[2]["event"], "exit");
  }
  // An inspection run's key is the last component of its font file's path.
  EXPECT_EQ(control.records({.event = "exit", .key = "font-3.otf"}).size(), 1u);
}

}  // namespace
}  // namespace stand_in_test
