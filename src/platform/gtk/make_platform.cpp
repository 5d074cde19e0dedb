/*
 * Creates the GTK platform after initialising libsodium and GTK, and fails with a message when
 * either cannot start.
 */
#include "platform/gtk/make_platform.hpp"

#include <gtk/gtk.h>
#include <sodium.h>

#include "platform/gtk/gtk_platform.hpp"

namespace platform::gtk {

framework::Result<std::unique_ptr<framework::Platform>> make_platform(
    const std::optional<std::filesystem::path>& data_dir, std::string default_icon_png) {
  // libsodium must be initialised before any key is generated or compared.
  if (sodium_init() < 0) return support::fail("libsodium could not be initialised");
  // gtk_init_check returns false instead of exiting the process when there is no display.
  if (!gtk_init_check(nullptr, nullptr)) {
    return support::fail("GTK could not be initialised: no display to connect to (DISPLAY or WAYLAND_DISPLAY)");
  }
  return std::make_unique<GtkPlatform>(data_dir, std::move(default_icon_png));
}

}  // namespace platform::gtk
