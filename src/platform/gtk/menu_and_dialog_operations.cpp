// The menu bar and dialog operations of the GTK platform.

#include "platform/gtk/core.hpp"
#include "platform/gtk/dialogs.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/window_menus.hpp"

namespace platform::gtk {

namespace dialogs = framework::dialogs;

// Fails when the label names no window; the bar pointer, null included, is handed on as is.
framework::Status GtkPlatform::show_menu_bar(const Label& window, const framework::menu::BarModel* bar) {
  TRY_ASSIGN(WindowHost * host, core_->window(window));
  show_bar_in_window(*core_, *host, bar);
  return support::ok();
}

// Only bars that are realized and still shown are refreshed (see MenuBars::item_changed).
void GtkPlatform::menu_item_changed(const framework::menu::BarModel& bar, const std::string& item_id) {
  core_->bars.item_changed(bar, item_id);
}

// Forwards to the function of the same name in the gtk namespace, together with the core; `done`
// receives the answer.
void GtkPlatform::show_message_dialog(const dialogs::MessageDialogOptions& options,
                                      std::function<void(dialogs::MessageAnswer)> done) {
  gtk::show_message_dialog(*core_, options, std::move(done));
}

void GtkPlatform::show_file_dialog(const dialogs::FileDialogOptions& options,
                                   std::function<void(dialogs::FileAnswer)> done) {
  gtk::show_file_dialog(*core_, options, std::move(done));
}

}  // namespace platform::gtk
