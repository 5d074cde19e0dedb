/*
 * Tests DetachedInstallerStarter with a generated shell script as the installer. The script writes
 * its pid, its session id and the targets of descriptors 0, 1 and 2 to a report file. The first
 * test runs start() in a death-test child, expects that child to exit with code 0, then reads the
 * report from outside. The second expects a non-executable file and a missing file to give an
 * error while start() returns normally.
 */
#include "framework/updater/installer_starter.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/temp_dir.hpp"
#include "support/files/read_file.hpp"

namespace {

using framework::updater::DetachedInstallerStarter;

// An installer that reports its process id, its session and where its
// standard streams go.
void write_reporting_installer(const std::filesystem::path& installer, const std::filesystem::path& report) {
  std::ofstream out(installer);
  // Field 6 of /proc/<pid>/stat is the session id. The report is written to a ".part" file and
  // then renamed, so a reader never sees it half written.
  out << "#!/bin/sh\n"
      << "set -- $(cat /proc/$$/stat)\n"
      << "printf '%s %s %s %s %s' \"$$\" \"$6\" \"$(readlink /proc/$$/fd/0)\" \"$(readlink /proc/$$/fd/1)\" "
      << "\"$(readlink /proc/$$/fd/2)\" > '" << report.string() << ".part'\n"
      << "mv '" << report.string() << ".part' '" << report.string() << "'\n";
  out.close();
  std::filesystem::permissions(installer, std::filesystem::perms::owner_all);
}

std::string wait_for_file(const std::filesystem::path& path) {
  // Polls every 20 ms for up to 20 seconds, because the detached installer may finish after the
  // death-test child has gone. On timeout it returns an empty string, which the test reports as
  // the installer not having run.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return support::files::read_file(path).value_or("");
}

TEST(DetachedInstallerStarter, StartsTheInstallerInItsOwnSessionAndEndsTheProgramWithCodeZero) {
  // The starter ends the process that calls it, so it runs in a death-test
  // child; this test has no other threads for the fork to lose.
  test_support::TempDir folder;
  const auto installer = folder / "installer";
  const auto report = folder / "report";
  write_reporting_installer(installer, report);

  // _Exit(3) is reached only if start() returns. The expected code 0 therefore shows that start()
  // ended the process itself.
  EXPECT_EXIT(
      {
        DetachedInstallerStarter starter;
        auto started = starter.start(installer);
        std::fprintf(stderr, "start returned: %s\n", started ? "ok" : started.error().c_str());
        std::_Exit(3);
      },
      testing::ExitedWithCode(0), "");

  const std::string reported = wait_for_file(report);
  std::istringstream fields(reported);
  std::string pid, session, input, output, error;
  fields >> pid >> session >> input >> output >> error;
  ASSERT_FALSE(pid.empty()) << "the installer did not run";
  EXPECT_EQ(session, pid) << "the installer leads a session of its own";
  EXPECT_EQ(input, "/dev/null");
  EXPECT_EQ(output, "/dev/null");
  EXPECT_EQ(error, "/dev/null");
}

TEST(DetachedInstallerStarter, ReportsAnInstallerThatCannotStartAndReturns) {
  test_support::TempDir folder;
  const auto not_executable = folder / "installer";
  std::ofstream(not_executable) << "#!/bin/sh\n";
  std::filesystem::permissions(not_executable,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  DetachedInstallerStarter starter;
  for (const auto& path : {not_executable, folder / "missing"}) {
    auto started = starter.start(path);
    ASSERT_FALSE(started.has_value()) << path;
    EXPECT_THAT(started.error(), testing::StartsWith("The installer could not be started: ")) << path;
  }
}

}  // namespace
