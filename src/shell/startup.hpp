#pragma once

// Bringing the shell up, in a fixed order. Every failure here is fatal: its
// text is the message `main` writes before it ends with exit code 101.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/app.hpp"
#include "framework/builder.hpp"
#include "framework/platform.hpp"
#include "framework/updater/updater_facility.hpp"
#include "support/tasks/runtime.hpp"

namespace shell {

inline constexpr int fatal_exit_code = 101;

struct StartupOptions {
  // Makes the platform once the context is known (its folders come from it).
  std::function<support::Result<std::unique_ptr<framework::Platform>>(const framework::Context&)> make_platform;
  framework::updater::UpdaterOptions updater;
  support::tasks::Runtime::Options runtime;
  // What a restart starts with the same arguments; none: this executable.
  // Only tests name another program.
  std::optional<std::filesystem::path> restart_program;
  // When the run is over, the process ends at once with its exit code,
  // without tearing the application down: a job still blocked on the
  // blocking pool (a runtime that never answers) cannot hold the exit, and
  // nothing the exit handling already finished needs undoing. The program
  // sets it; tests that run the shell inside their own process leave it off.
  bool end_process_after_run = false;

  // The test seam, for the e2e test program only: vanto_local_desktop leaves
  // all three empty. `extra_commands` is asked only for names the dispatcher does
  // not know, under the same local-page rule and access check as the shell's
  // commands. `extra_schemes` are registered after the shell's own schemes,
  // under names of their own (a shell scheme's name is a start-up failure);
  // their pages count as local.
  framework::CommandHandler extra_commands;
  std::vector<std::pair<std::string, framework::AppSchemeHandler>> extra_schemes;
  // The resource folder in place of the program's own folder (the runtime's
  // editor files and site file are read from it).
  std::optional<std::filesystem::path> resource_dir;
};

// Builds the application context from the build-time configuration on a
// thread with an 8 MiB stack.
support::Result<framework::Context> build_configuration();

// The steps after the configuration: the TLS provider, both transports and
// their schemes, the setup hook, the facilities, the shared state, the
// dispatcher, and the application itself.
support::Result<framework::App> start_application(framework::Context context, StartupOptions options);

// main's whole course: start-up, the event loop, a restart when one was
// asked for. Returns the process's exit code, or ends the process with it
// (end_process_after_run); writes a fatal message to standard error first.
int run_shell(const std::vector<std::string>& arguments, StartupOptions options);

}  // namespace shell
