#pragma once

// Native dialogs for code off the UI thread: each call shows its dialog on
// the UI thread and blocks the caller until the user answers. Call them from
// the blocking pool.

#include "framework/app.hpp"
#include "framework/dialogs/dialog_options.hpp"

namespace framework::dialogs {

class Dialogs {
 public:
  explicit Dialogs(App app) : app_(std::move(app)) {}

  Result<MessageAnswer> message(MessageDialogOptions options) const;
  FileAnswer open_file(FileDialogOptions options) const;
  FileAnswer pick_folder(FileDialogOptions options) const;
  FileAnswer save_file(FileDialogOptions options) const;

 private:
  FileAnswer show_file(FileDialogOptions options) const;
  App app_;
};

}  // namespace framework::dialogs
