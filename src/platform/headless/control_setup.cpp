// What a test sets up ahead: failures, dialog answers, the default scale.

#include "platform/headless/headless_platform.hpp"

namespace platform::headless {

namespace dialogs = framework::dialogs;

// Takes the lock directly, without the loop; windows already created keep their factor.
void HeadlessPlatform::set_default_scale_factor(double factor) {
  std::lock_guard lock(mutex_);
  table_.set_default_scale_factor(factor);
}

// Failures are checked in the order added, so an earlier failure for the same operation is
// reported first.
void HeadlessPlatform::fail(std::string operation, std::optional<Label> label, std::string text, FailureMode mode) {
  failures_.add({std::move(operation), std::move(label), std::move(text), mode});
}

// Removes every failure of that operation, whatever its label or mode.
void HeadlessPlatform::clear_failure(const std::string& operation) { failures_.clear(operation); }

void HeadlessPlatform::clear_failures() { failures_.clear_all(); }

void HeadlessPlatform::script_message_dialog(MessageScript answer) { dialogs_.add_message_answer(std::move(answer)); }

void HeadlessPlatform::script_message_dialog(dialogs::MessageAnswer answer) {
  // A fixed answer becomes a script that ignores the dialog's options.
  dialogs_.add_message_answer([answer](const dialogs::MessageDialogOptions&) { return answer; });
}

void HeadlessPlatform::script_file_dialog(dialogs::FileDialogKind kind, FileScript answer) {
  dialogs_.add_file_answer(kind, std::move(answer));
}

void HeadlessPlatform::script_file_dialog(dialogs::FileDialogKind kind, dialogs::FileAnswer answer) {
  // Queued under the given kind only; dialogs of another kind never take it.
  dialogs_.add_file_answer(kind, [answer](const dialogs::FileDialogOptions&) { return answer; });
}

std::vector<dialogs::MessageDialogOptions> HeadlessPlatform::message_dialogs_shown() const {
  return dialogs_.message_dialogs_shown();
}

std::vector<dialogs::FileDialogOptions> HeadlessPlatform::file_dialogs_shown() const {
  return dialogs_.file_dialogs_shown();
}

}  // namespace platform::headless
