#pragma once

// Native dialogs for code off the UI thread: each call shows its dialog on
// the UI thread and blocks the caller until the user answers. Call them from
// the blocking pool.

#include "framework/app.hpp"
#include "framework/dialogs/dialog_spec.hpp"

namespace framework::dialogs {

class Dialogs {
 public:
  explicit Dialogs(App app) : app_(std::move(app)) {}

  Result<MessageAnswer> message(MessageDialogSpec spec) const;
  FileAnswer open_file(FileDialogSpec spec) const;
  FileAnswer pick_folder(FileDialogSpec spec) const;
  FileAnswer save_file(FileDialogSpec spec) const;

 private:
  FileAnswer show_file(FileDialogSpec spec) const;
  App app_;
};

}  // namespace framework::dialogs
