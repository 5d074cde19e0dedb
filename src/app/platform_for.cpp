/*
 * Builds the GTK platform from a context: the context's window icon and, when one is found, the
 * per-user data folder of its identifier.
 */
#include "app/platform_for.hpp"

#include <filesystem>
#include <optional>

#include "framework/folders.hpp"
#include "platform/gtk/make_platform.hpp"

namespace app {

framework::Result<std::unique_ptr<framework::Platform>> gtk_platform_for(const framework::Context& context) {
  std::optional<std::filesystem::path> data_dir;
  // When no folder is found, data_dir stays empty and make_platform gets nothing.
  if (auto folder = framework::user_data_dir(context.config.identifier)) data_dir = *folder;
  return platform::gtk::make_platform(data_dir, context.default_window_icon_png);
}

}  // namespace app
