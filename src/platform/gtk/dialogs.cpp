/*
 * Shows message and file dialogs without blocking. Each dialog carries a heap-allocated Pending,
 * attached as object data, that holds its callback and a fallback answer. The response handler
 * answers and then destroys the dialog. Destroying the dialog frees the Pending, whose release
 * gives the fallback answer only when nothing has answered yet. The callback is therefore called
 * at most once, and it is still called when a dialog goes away with its parent without a response.
 */
#include "platform/gtk/dialogs.hpp"

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/gtk/core.hpp"
#include "platform/gtk/file_filters.hpp"
#include "platform/gtk/gobject_ref.hpp"

namespace platform::gtk {

namespace dialogs = framework::dialogs;

namespace {

// Both dialog kinds use this one key; the response handler connected to each dialog knows which
// Answer type it holds.
constexpr const char* pending_key = "vanto-dialog-pending";

// The answer a dialog owes. Attached to the dialog: when the dialog goes
// without having answered, the fallback answer is given.
template <class Answer>
struct Pending {
  std::function<void(Answer)> done;
  Answer fallback;
  std::vector<std::string> buttons;  // message dialogs

  // Takes done out before calling it, so a later answer, such as the release after a response,
  // finds it empty and does nothing.
  void answer(Answer value) {
    if (auto callback = std::exchange(done, nullptr)) callback(std::move(value));
  }
  // Runs as GLib's destroy notify for the object data when the dialog goes. It answers with the
  // fallback if no answer was given, then frees the Pending.
  static void release(gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    pending->answer(std::move(pending->fallback));
    delete pending;
  }
};

template <class Answer>
Pending<Answer>& attach(GtkWidget* dialog, std::function<void(Answer)> done, Answer fallback) {
  // The dialog owns the Pending from here on; the returned reference stays valid as long as the
  // dialog lives.
  auto* pending = new Pending<Answer>{std::move(done), std::move(fallback), {}};
  g_object_set_data_full(G_OBJECT(dialog), pending_key, pending, &Pending<Answer>::release);
  return *pending;
}

template <class Answer>
Pending<Answer>& pending_of(GtkDialog* dialog) {
  // Requires a dialog set up by attach with the same Answer type.
  return *static_cast<Pending<Answer>*>(g_object_get_data(G_OBJECT(dialog), pending_key));
}

// Also accepts a web view's label, because window_holding finds the window that holds it. An
// unknown label gives null.
GtkWindow* parent_window(Core& core, const std::optional<framework::Label>& parent) {
  if (!parent) return nullptr;
  WindowHost* window = core.window_holding(*parent);
  return window != nullptr ? window->gtk_window() : nullptr;
}

GtkMessageType message_type(dialogs::MessageKind kind) {
  switch (kind) {
    case dialogs::MessageKind::warning:
      return GTK_MESSAGE_WARNING;
    case dialogs::MessageKind::error:
      return GTK_MESSAGE_ERROR;
    case dialogs::MessageKind::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

void on_message_response(GtkDialog* dialog, gint response, gpointer) {
  auto& pending = pending_of<dialogs::MessageAnswer>(dialog);
  // Response ids are the button indices set in show_message_dialog. Negative responses, such as
  // closing the window or pressing Escape, count as dismissed.
  if (response >= 0 && static_cast<std::size_t>(response) < pending.buttons.size()) {
    pending.answer(pending.buttons[static_cast<std::size_t>(response)]);
  } else {
    pending.answer(std::nullopt);
  }
  // Destroying the dialog releases the Pending, which then finds done already used.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

GtkFileChooserAction chooser_action(dialogs::FileDialogKind kind) {
  switch (kind) {
    case dialogs::FileDialogKind::pick_folder:
      return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case dialogs::FileDialogKind::save_file:
      return GTK_FILE_CHOOSER_ACTION_SAVE;
    case dialogs::FileDialogKind::open_file:
      break;
  }
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

const char* default_title(dialogs::FileDialogKind kind) {
  switch (kind) {
    case dialogs::FileDialogKind::pick_folder:
      return "Select Folder";
    case dialogs::FileDialogKind::save_file:
      return "Save File";
    case dialogs::FileDialogKind::open_file:
      break;
  }
  return "Open File";
}

void add_filters(GtkFileChooser* chooser, const std::vector<dialogs::FileFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtk_filter, extension_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
  }
}

// A local file gives its path; otherwise the answer is the file's URI, or an empty string when
// there is none.
dialogs::FilePath chosen_location(GFile* file) {
  GText path(g_file_get_path(file));
  if (path.get() != nullptr) return {std::filesystem::path(path.get())};
  GText uri(g_file_get_uri(file));
  return {std::string(uri.get() != nullptr ? uri.get() : "")};
}

void on_file_response(GtkDialog* dialog, gint response, gpointer) {
  auto& pending = pending_of<dialogs::FileAnswer>(dialog);
  std::optional<dialogs::FilePath> chosen;
  // Any response other than Accept answers with no path, and so does an Accept with no file
  // chosen.
  if (response == GTK_RESPONSE_ACCEPT) {
    auto file = GObjectRef<GFile>::adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)));
    if (file) chosen = chosen_location(file.get());
  }
  pending.answer(dialogs::FileAnswer(std::move(chosen)));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void make_modal(GtkWidget* dialog, GtkWindow* parent) {
  if (parent == nullptr) return;
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
}

}  // namespace

void show_message_dialog(Core& core, const dialogs::MessageDialogOptions& options,
                         std::function<void(dialogs::MessageAnswer)> done) {
  GtkWindow* parent = parent_window(core, options.parent);
  // A dialog goes with its parent: one whose parent has already gone is
  // dismissed rather than shown on its own.
  if (options.parent && parent == nullptr) {
    // Answered at once; no widget is created and no Pending is attached.
    done(std::nullopt);
    return;
  }
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, message_type(options.kind),
                                             GTK_BUTTONS_NONE, "%s", options.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
  make_modal(dialog, parent);
  auto& pending = attach<dialogs::MessageAnswer>(dialog, std::move(done), std::nullopt);
  // When no buttons are given, a single "Ok" button is shown.
  pending.buttons = options.buttons.empty() ? std::vector<std::string>{"Ok"} : options.buttons;
  for (std::size_t i = 0; i < pending.buttons.size(); ++i) {
    // Using response id i lets on_message_response map a response back to pending.buttons[i].
    GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), pending.buttons[i].c_str(), static_cast<gint>(i));
    // Underscores in a button label are shown as written rather than marking a mnemonic.
    gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
  }
  // Enter and the initial focus go to the first button, the box's own answer.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), nullptr);
  gtk_widget_show(dialog);
}

void show_file_dialog(Core& core, const dialogs::FileDialogOptions& options,
                      std::function<void(dialogs::FileAnswer)> done) {
  GtkWindow* parent = parent_window(core, options.parent);
  if (options.parent && parent == nullptr) {
    done(dialogs::FileAnswer(std::nullopt));
    return;
  }
  const bool saving = options.kind == dialogs::FileDialogKind::save_file;
  // An empty title falls back to the default title for the dialog kind.
  const char* title = options.title.empty() ? default_title(options.kind) : options.title.c_str();
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(title, parent, chooser_action(options.kind), "_Cancel", GTK_RESPONSE_CANCEL,
                                  saving ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  make_modal(dialog, parent);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  add_filters(chooser, options.filters);
  // GTK's own start is its recent files, where a typed location cannot be
  // accepted; the home folder is where a person expects to begin.
  gtk_file_chooser_set_current_folder(chooser, options.directory ? options.directory->c_str() : g_get_home_dir());
  if (saving) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (options.file_name) gtk_file_chooser_set_current_name(chooser, options.file_name->c_str());
  }
  // The fallback is no path, so a dialog destroyed with its parent reports the same answer as a
  // cancel.
  attach<dialogs::FileAnswer>(dialog, std::move(done), dialogs::FileAnswer(std::nullopt));
  g_signal_connect(dialog, "response", G_CALLBACK(on_file_response), nullptr);
  gtk_widget_show(dialog);
}

}  // namespace platform::gtk
