#pragma once

// What the headless platform's dialogs answer: for each kind of dialog a
// queue of answers that a test scripts, first in first out, and a log of
// every dialog shown. An answer is a function of the dialog shown, so a test
// can check its title, filters or suggested name, or a fixed answer. With no
// answer scripted, a message dialog is dismissed (no button) and a file
// dialog cancelled (no location). Thread-safe.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "framework/dialogs/dialog_options.hpp"

namespace platform::headless {

using MessageScript = std::function<framework::dialogs::MessageAnswer(const framework::dialogs::MessageDialogOptions&)>;
using FileScript = std::function<framework::dialogs::FileAnswer(const framework::dialogs::FileDialogOptions&)>;

class DialogScript {
 public:
  void add_message_answer(MessageScript answer);
  void add_file_answer(framework::dialogs::FileDialogKind kind, FileScript answer);

  // Logs the dialog and takes the next answer for its kind.
  framework::dialogs::MessageAnswer answer(const framework::dialogs::MessageDialogOptions& options);
  framework::dialogs::FileAnswer answer(const framework::dialogs::FileDialogOptions& options);

  std::vector<framework::dialogs::MessageDialogOptions> message_dialogs_shown() const;
  std::vector<framework::dialogs::FileDialogOptions> file_dialogs_shown() const;

 private:
  mutable std::mutex mutex_;
  std::deque<MessageScript> message_answers_;
  std::map<framework::dialogs::FileDialogKind, std::deque<FileScript>> file_answers_;
  std::vector<framework::dialogs::MessageDialogOptions> messages_shown_;
  std::vector<framework::dialogs::FileDialogOptions> files_shown_;
};

}  // namespace platform::headless
