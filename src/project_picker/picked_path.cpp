/*
 * Helpers shared by the picker's file dialogs: the Designspace-only filter and turning a dialog
 * answer into a stage outcome.
 */
#include "project_picker/picked_path.hpp"

namespace project_picker {

framework::dialogs::FileFilter designspace_filter() { return {"Designspace", {"designspace"}}; }

support::Result<PickedPath> picked_path(framework::dialogs::FileAnswer answer) {
  TRY_ASSIGN(auto chosen, std::move(answer));
  if (!chosen) return PickedPath();
  TRY_ASSIGN(auto path, chosen->into_path());
  return PickedPath(std::move(path));
}

}  // namespace project_picker
