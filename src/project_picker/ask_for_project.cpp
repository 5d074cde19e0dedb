/*
 * Shows a three-button question and, depending on which button text comes back, a folder picker or
 * a Designspace file picker, turning that picker's answer into a PickedPath. The answer is
 * compared with the same button constants the question is built from, so the two stay matched.
 */
#include "project_picker/ask_for_project.hpp"

#include "framework/dialogs/dialogs.hpp"

namespace project_picker {

namespace dialogs = framework::dialogs;

namespace {

dialogs::MessageDialogOptions project_question() {
  return {.title = "Open Project",
          .text = "Open a UFO or family folder, or select a Designspace file.",
          .kind = dialogs::MessageKind::info,
          .buttons = {choose_folder_button, choose_designspace_button, cancel_button},
          .parent = std::nullopt};
}

dialogs::FileDialogOptions folder_picker() {
  return {.kind = dialogs::FileDialogKind::pick_folder,
          .title = "Choose a UFO or family folder",
          .filters = {},
          .directory = std::nullopt,
          .file_name = std::nullopt,
          .parent = std::nullopt};
}

// No title of its own: the platform's usual one for opening a file.
dialogs::FileDialogOptions designspace_picker() {
  return {.kind = dialogs::FileDialogKind::open_file,
          .title = "",
          .filters = {designspace_filter()},
          .directory = std::nullopt,
          .file_name = std::nullopt,
          .parent = std::nullopt};
}

}  // namespace

support::Result<PickedPath> ask_for_project(const framework::App& app) {
  const dialogs::Dialogs shown = app.dialogs();
  TRY_ASSIGN(const dialogs::MessageAnswer answer, shown.message(project_question()));
  // Errors and cancellations from either picker come back through picked_path.
  if (answer == choose_folder_button) return picked_path(shown.pick_folder(folder_picker()));
  if (answer == choose_designspace_button) return picked_path(shown.open_file(designspace_picker()));
  // Cancel, or any other answer such as a closed dialog, gives no path rather than an error.
  return PickedPath();
}

}  // namespace project_picker
