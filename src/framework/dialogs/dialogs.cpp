/*
 * Blocks a worker thread on a native dialog. show_and_wait posts the show call to the UI thread
 * and waits on a future that the dialog's done callback fulfils. The file methods force the dialog
 * kind on their options and share show_file, which folds a failed wait into the FileAnswer error.
 * FilePath turns a chosen location into a file-system path, accepting a file address only when it
 * has no host.
 */
#include "framework/dialogs/dialogs.hpp"

#include <future>
#include <memory>

#include "framework/platform.hpp"
#include "support/url/percent_encoding.hpp"
#include "support/url/url.hpp"

namespace framework::dialogs {

namespace {

constexpr const char* ui_thread_text = "a dialog cannot wait for its answer on the UI thread";

// Shows a dialog through `show` on the UI thread and waits here for `done`.
template <class Answer, class Show>
Result<Answer> show_and_wait(const App& app, Show show) {
  // Waiting on the UI thread would block the very loop that must show the dialog, so the call
  // fails at once instead.
  if (app.on_ui_thread()) return support::fail(ui_thread_text);
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  // Only the dialog's `done` keeps the promise, so a dialog dropped unanswered
  // (the loop ended) breaks it instead of leaving this thread waiting.
  TRY(app.run_on_ui([&app, promise = std::move(promise), show]() mutable {
    // done may be copied or dropped by the platform; each copy holds the shared promise, and the
    // first set_value delivers the answer.
    show(app.platform(), [promise](Answer answer) { promise->set_value(std::move(answer)); });
  }));
  try {
    return future.get();
  } catch (const std::future_error&) {
    return support::fail(loop_ended_text);
  }
}

}  // namespace

Result<std::filesystem::path> FilePath::into_path() const {
  if (const auto* path = std::get_if<std::filesystem::path>(&location)) return *path;
  const auto& address = std::get<std::string>(location);
  auto url = support::url::Url::parse(address);
  if (url && url->scheme() == "file" && url->host().value_or("").empty()) {
    return std::filesystem::path(support::url::detail::percent_decode(url->path()));
  }
  return support::fail("URL is not a valid path");
}

Result<MessageAnswer> Dialogs::message(MessageDialogOptions options) const {
  return show_and_wait<MessageAnswer>(
      app_, [options](Platform& platform, auto done) { platform.show_message_dialog(options, std::move(done)); });
}

FileAnswer Dialogs::show_file(FileDialogOptions options) const {
  auto answer = show_and_wait<FileAnswer>(
      app_, [options](Platform& platform, auto done) { platform.show_file_dialog(options, std::move(done)); });
  // Flattens the nested result, so an error from waiting and an error from the dialog both arrive
  // as the FileAnswer error.
  if (!answer) return support::fail(answer.error());
  return std::move(*answer);
}

FileAnswer Dialogs::open_file(FileDialogOptions options) const {
  // The kind in the caller's options is overwritten, so open_file shows an open dialog whatever
  // kind was passed; the other two methods do the same.
  options.kind = FileDialogKind::open_file;
  return show_file(std::move(options));
}

FileAnswer Dialogs::pick_folder(FileDialogOptions options) const {
  options.kind = FileDialogKind::pick_folder;
  return show_file(std::move(options));
}

FileAnswer Dialogs::save_file(FileDialogOptions options) const {
  options.kind = FileDialogKind::save_file;
  return show_file(std::move(options));
}

}  // namespace framework::dialogs
