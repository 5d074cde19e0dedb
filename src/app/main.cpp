// vanto_local_desktop: the shell on the GTK + WebKitGTK platform.

#include <string>
#include <vector>

#include "app/platform_for.hpp"
#include "shell/startup.hpp"
#include "support/process/write_signals.hpp"

int main(int argc, char** argv) {
  // A peer that goes away or a file-size limit must show up as a write
  // error, not end the program.
  support::process::ignore_write_signals();

  shell::StartupOptions options;
  options.make_platform = app::gtk_platform_for;
  options.end_process_after_run = true;
  return shell::run_shell(std::vector<std::string>(argv + 1, argv + argc), std::move(options));
}
