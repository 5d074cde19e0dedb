/*
 * Holds scripted dialog answers and a log of every dialog shown, all under one mutex. Adding
 * pushes a script to the back of its queue; answering logs the options, pops the front script for
 * that dialog's kind under the lock, and calls it only after the lock is released. File answers
 * are queued per FileDialogKind, so one kind's answers are never consumed by another. An empty
 * queue gives a dismissed message dialog or a cancelled file dialog.
 */
#include "platform/headless/dialog_script.hpp"

#include <optional>
#include <utility>

namespace platform::headless {

using framework::dialogs::FileAnswer;
using framework::dialogs::FileDialogOptions;
using framework::dialogs::MessageAnswer;
using framework::dialogs::MessageDialogOptions;

namespace {

// Pops the front script under the caller's lock; it runs after the lock is
// released, so a script may itself script further answers.
template <class Script>
Script take_front(std::deque<Script>& queue) {
  // An empty queue yields an empty function, which the callers treat as no answer scripted.
  if (queue.empty()) return nullptr;
  Script script = std::move(queue.front());
  queue.pop_front();
  return script;
}

}  // namespace

void DialogScript::add_message_answer(MessageScript answer) {
  std::lock_guard lock(mutex_);
  message_answers_.push_back(std::move(answer));
}

void DialogScript::add_file_answer(framework::dialogs::FileDialogKind kind, FileScript answer) {
  std::lock_guard lock(mutex_);
  // operator[] creates the kind's queue on first use.
  file_answers_[kind].push_back(std::move(answer));
}

MessageAnswer DialogScript::answer(const MessageDialogOptions& options) {
  MessageScript script;
  {
    std::lock_guard lock(mutex_);
    // Logged before taking an answer, so dialogs shown with nothing scripted still appear in the
    // log.
    messages_shown_.push_back(options);
    script = take_front(message_answers_);
  }
  // No script: the dialog is dismissed with no button.
  if (!script) return std::nullopt;
  return script(options);
}

FileAnswer DialogScript::answer(const FileDialogOptions& options) {
  FileScript script;
  {
    std::lock_guard lock(mutex_);
    files_shown_.push_back(options);
    // Taken from the queue of the dialog's own kind.
    script = take_front(file_answers_[options.kind]);
  }
  if (!script) return std::optional<framework::dialogs::FilePath>();
  return script(options);
}

std::vector<MessageDialogOptions> DialogScript::message_dialogs_shown() const {
  std::lock_guard lock(mutex_);
  return messages_shown_;
}

std::vector<FileDialogOptions> DialogScript::file_dialogs_shown() const {
  std::lock_guard lock(mutex_);
  return files_shown_;
}

}  // namespace platform::headless
