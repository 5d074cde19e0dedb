// vanto_local_desktop: the shell on the GTK + WebKitGTK platform.

#include <csignal>
#include <string>
#include <vector>

#include "framework/folders.hpp"
#include "platform/gtk/make_platform.hpp"
#include "shell/startup.hpp"

int main(int argc, char** argv) {
  // A peer that goes away must show up as a write error, not end the program.
  std::signal(SIGPIPE, SIG_IGN);

  shell::StartupOptions options;
  options.make_platform = [](const framework::Context& context) {
    std::optional<std::filesystem::path> data_dir;
    if (auto folder = framework::user_data_dir(context.config.identifier)) data_dir = *folder;
    return platform::gtk::make_platform(data_dir, context.default_window_icon_png);
  };
  return shell::run_shell(std::vector<std::string>(argv + 1, argv + argc), std::move(options));
}
