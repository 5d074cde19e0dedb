// The shell as main runs it (its process ends with the run) on the headless
// platform, its launcher page asking for the cloud projects at once. A line
// on standard input, or its end, then closes the launcher window, which ends
// the run as a user would: the orderly exit. A test may kill it instead.
//
//   shell_with_sign_in RESOURCE_DIR
//
// The environment names the runtime (VANTO_LOCAL_RUNTIME) and the folders.

#include <chrono>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/headless/headless_platform.hpp"
#include "shell/startup.hpp"
#include "support/process/write_signals.hpp"

namespace {

using platform::headless::HeadlessPlatform;

void list_then_close_on_a_line(std::future<HeadlessPlatform*> platform_made) {
  HeadlessPlatform* platform = platform_made.get();
  std::optional<std::future<framework::InvokeAnswer>> listing;
  while (!listing) {
    if (auto asked = platform->invoke("launcher", "cloud_projects")) {
      listing = std::move(*asked);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::string line;
  std::getline(std::cin, line);
  (void)platform->request_close("launcher");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  support::process::ignore_write_signals();
  std::promise<HeadlessPlatform*> made;
  std::thread(list_then_close_on_a_line, made.get_future()).detach();

  shell::StartupOptions options;
  options.resource_dir = argv[1];
  options.end_process_after_run = true;
  options.make_platform = [&made](const framework::Context&) -> support::Result<std::unique_ptr<framework::Platform>> {
    auto platform = std::make_unique<HeadlessPlatform>();
    made.set_value(platform.get());
    return std::unique_ptr<framework::Platform>(std::move(platform));
  };
  return shell::run_shell({}, std::move(options));
}
