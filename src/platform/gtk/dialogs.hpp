#pragma once

// Native dialogs, shown without a nested loop: each is a GTK dialog whose
// "response" signal delivers the answer. With a parent (a window's label, or
// the label of a web view in it) the dialog is modal to that window and goes
// away with it; a dialog destroyed without an answer counts as dismissed.

#include <functional>

#include "framework/dialogs/dialog_options.hpp"

namespace platform::gtk {

struct Core;

// Buttons in the given order, labels shown as written (no mnemonics), the
// first one the default with the focus. The answer is the pressed button's
// text; none when the dialog is dismissed (Escape, or closed).
void show_message_dialog(Core& core, const framework::dialogs::MessageDialogOptions& options,
                         std::function<void(framework::dialogs::MessageAnswer)> done);

// Open, folder and save dialogs. The answer is the chosen path, or the
// chosen address when it names no local file; none when cancelled. Saving
// asks before it overwrites.
void show_file_dialog(Core& core, const framework::dialogs::FileDialogOptions& options,
                      std::function<void(framework::dialogs::FileAnswer)> done);

}  // namespace platform::gtk
