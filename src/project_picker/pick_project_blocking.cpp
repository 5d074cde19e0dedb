/*
 * Chains the picker stages: the first-stage question and its picker, a check of what was picked,
 * and, only when that check finds several Designspace files, a second file picker opened in the
 * picked folder.
 */
#include "project_picker/pick_project_blocking.hpp"

#include "framework/dialogs/dialogs.hpp"
#include "project_picker/ask_for_project.hpp"
#include "project_picker/check_project_choice.hpp"

namespace project_picker {

namespace {

namespace dialogs = framework::dialogs;

dialogs::FileDialogOptions designspace_choice(const std::filesystem::path& folder) {
  return {.kind = dialogs::FileDialogKind::open_file,
          .title = "Choose the Designspace to open",
          .filters = {designspace_filter()},
          .directory = folder,
          .file_name = std::nullopt,
          .parent = std::nullopt};
}

}  // namespace

support::Result<PickedPath> pick_project_blocking(const framework::App& app) {
  TRY_ASSIGN(const PickedPath picked, ask_for_project(app));
  if (!picked) return PickedPath();
  TRY_ASSIGN(auto candidates, check_project_choice(*picked));
  // One candidate (a UFO, a Designspace file, or a folder holding one) is answered without another
  // dialog.
  if (candidates.size() == 1) return PickedPath(std::move(candidates.front()));
  return picked_path(app.dialogs().open_file(designspace_choice(*picked)));
}

}  // namespace project_picker
