/*
 * Builds and runs an application on the GTK platform. The web view data folder comes from the
 * identifier when one can be found. A failure to make the platform or to build the application is
 * returned as a fatal outcome and is never thrown.
 */
#include "app/gtk_start.hpp"

#include "framework/folders.hpp"
#include "platform/gtk/make_platform.hpp"

namespace app {

namespace {

// Exit code 101 with no restart.
framework::RunOutcome fatal(std::string text) {
  return {.exit_code = 101, .restart = false, .fatal_message = std::move(text)};
}

}  // namespace

framework::RunOutcome run_on_gtk(framework::Builder builder, framework::Context context,
                                 framework::RunEventHandler handler) {
  std::optional<std::filesystem::path> data_dir;
  // When no folder is found, data_dir stays empty and the platform is made without one.
  if (auto folder = framework::user_data_dir(context.config.identifier)) data_dir = *folder;
  auto platform = platform::gtk::make_platform(data_dir, context.default_window_icon_png);
  if (!platform) return fatal(platform.error());
  auto app = builder.build(std::move(context), std::move(*platform));
  // Build errors get a prefix, but platform errors go out unchanged.
  if (!app) return fatal("Failed to setup app: " + app.error());
  return framework::run(*app, std::move(handler));
}

}  // namespace app
