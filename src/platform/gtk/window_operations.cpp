// The window operations of the GTK platform.

#include <gtk/gtk.h>

#include "platform/gtk/core.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/normal_geometry.hpp"
#include "platform/gtk/windows.hpp"

namespace platform::gtk {

using framework::Label;
using framework::Status;

// Delegates to gtk::create_window, which refuses a label already taken by a window or web view.
Status GtkPlatform::create_window(const framework::WindowOptions& options) {
  return gtk::create_window(*core_, options);
}

Status GtkPlatform::close_window(const Label& window) {
  // An unknown window fails here, before anyone is asked about closing it.
  TRY(core_->window(window));
  // A handler that returns true keeps the window, and the call still reports ok.
  if (core_->events != nullptr && core_->events->on_close_requested(window)) return support::ok();
  // Whoever handled the request may have destroyed it already.
  if (auto still = core_->window(window)) gtk_widget_destroy((*still)->window);
  return support::ok();
}

Status GtkPlatform::destroy_window(const Label& window) {
  TRY_ASSIGN(WindowHost * host, core_->window(window));
  // Skips the close request entirely; the window's destroy handler then forgets the window and
  // reports it.
  gtk_widget_destroy(host->window);
  return support::ok();
}

Status GtkPlatform::set_title(const Label& window, const std::string& title) {
  TRY_ASSIGN(WindowHost * host, core_->window(window));
  gtk_window_set_title(host->gtk_window(), title.c_str());
  return support::ok();
}

GtkPlatform::Result<std::string> GtkPlatform::title(const Label& window) {
  TRY_ASSIGN(WindowHost * host, core_->window(window));
  const char* text = gtk_window_get_title(host->gtk_window());
  // A window with no title reads as an empty string.
  return std::string(text != nullptr ? text : "");
}

Status GtkPlatform::maximize(const Label& window) {
  TRY_ASSIGN(WindowHost * host, core_->window(window));
  gtk_window_maximize(host->gtk_window());
  return support::ok();
}

Status GtkPlatform::unminimize(const Label& window) {
  TRY_ASSIGN(WindowHost * host, core_->window(window));
  gtk_window_deiconify(host->gtk_window());
  return support::ok();
}

GtkPlatform::Result<bool> GtkPlatform::is_maximized(const Label& window) {
  TRY_ASSIGN(WindowHost * host, core_->window(window));
  // The gboolean is compared with FALSE to turn it into a bool.
  return gtk_window_is_maximized(host->gtk_window()) != FALSE;
}

Status GtkPlatform::focus_window(const Label& window) {
  TRY_ASSIGN(WindowHost * host, core_->window(window));
  // Presenting raises the window and asks for focus, so the window manager decides whether it
  // actually becomes active.
  gtk_window_present(host->gtk_window());
  return support::ok();
}

GtkPlatform::Result<bool> GtkPlatform::is_focused(const Label& window) {
  TRY_ASSIGN(WindowHost * host, core_->window(window));
  return gtk_window_is_active(host->gtk_window()) != FALSE;
}

GtkPlatform::Result<framework::PhysicalSize> GtkPlatform::inner_size(const Label& window) {
  TRY_ASSIGN(WindowHost * host, core_->window(window));
  // The answer is in physical pixels, scaled by the window's scale factor.
  return gtk::inner_size(*host);
}

GtkPlatform::Result<double> GtkPlatform::scale_factor(const Label& window) {
  TRY_ASSIGN(WindowHost * host, core_->window(window));
  return gtk::scale_factor(*host);
}

GtkPlatform::Result<framework::WindowGeometry> GtkPlatform::geometry(const Label& window) {
  TRY_ASSIGN(WindowHost * host, core_->window(window));
  return gtk::saved_geometry(*host);
}

}  // namespace platform::gtk
