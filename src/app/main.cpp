// vanto_local_desktop: the shell on the GTK + WebKitGTK platform.

#include <csignal>
#include <string>
#include <vector>

#include "app/platform_for.hpp"
#include "shell/startup.hpp"

int main(int argc, char** argv) {
  // A peer that goes away must show up as a write error, not end the program.
  std::signal(SIGPIPE, SIG_IGN);

  shell::StartupOptions options;
  options.make_platform = app::gtk_platform_for;
  options.end_process_after_run = true;
  return shell::run_shell(std::vector<std::string>(argv + 1, argv + argc), std::move(options));
}
