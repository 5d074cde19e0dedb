// vanto_local_desktop: the shell on the GTK + WebKitGTK platform.

#include <string>
#include <vector>

#include "app/platform_for.hpp"
#include "app/process_setup.hpp"
#include "shell/startup.hpp"

int main(int argc, char** argv) {
  // Runs before the shell does anything.
  app::prepare_process();

  shell::StartupOptions options;
  options.make_platform = app::gtk_platform_for;
  options.end_process_after_run = true;
  // Only the arguments after the program's own name reach the shell.
  return shell::run_shell(std::vector<std::string>(argv + 1, argv + argc), std::move(options));
}
