/*
 * Turns "dialog" family invocations into native dialog calls. It reads the page's JSON arguments
 * leniently and builds the dialog options with the calling web view as parent. Each dialog runs as
 * a task on the blocking pool, because the Dialogs calls wait for the user and refuse to run on
 * the UI thread. Each task answers through its own copy of the responder: a path, a one-element
 * list of a path, the pressed button's text, null when cancelled, or the error text.
 */
#include "framework/dialogs/dialog_facility.hpp"

#include "framework/app.hpp"
#include "framework/dialogs/dialogs.hpp"
#include "support/json.hpp"

namespace framework::dialogs {

namespace {

using support::Json;

// Arguments: {title?, filters?: [{name, extensions: [..]}], defaultPath?,
// directory?, multiple?, message?, kind?, buttons?: [..]}. Anything missing
// or of another type counts as absent.
const Json& arguments(const Invocation& invocation) {
  // A raw byte body or non-object JSON reads as this empty object, so every key lookup below finds
  // nothing.
  static const Json empty = Json::object();
  const auto* json = std::get_if<Json>(&invocation.payload);
  return json != nullptr && json->is_object() ? *json : empty;
}

// A missing or non-string value gives the empty string, which the callers treat as unset.
std::string text_of(const Json& args, const char* key) {
  auto found = args.find(key);
  return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Only a JSON true counts; the string "true" or the number 1 reads as false.
bool flag_of(const Json& args, const char* key) {
  auto found = args.find(key);
  return found != args.end() && found->is_boolean() && found->get<bool>();
}

// Non-object entries are skipped and non-string extensions are dropped, while a filter with no
// name keeps an empty name.
std::vector<FileFilter> filters_of(const Json& args) {
  std::vector<FileFilter> filters;
  auto found = args.find("filters");
  if (found == args.end() || !found->is_array()) return filters;
  for (const auto& entry : *found) {
    if (!entry.is_object()) continue;
    FileFilter filter{text_of(entry, "name"), {}};
    if (auto extensions = entry.find("extensions"); extensions != entry.end() && extensions->is_array()) {
      for (const auto& extension : *extensions) {
        if (extension.is_string()) filter.extensions.push_back(extension.get<std::string>());
      }
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// A save with a defaultPath that has a file name is split: "/home/u/notes.txt" suggests
// "notes.txt" in "/home/u", and a bare "notes.txt" suggests only the name. A path ending in "/"
// has no file name, so the whole path becomes the start folder, as it does for any open or folder
// pick.
FileDialogOptions file_options_of(const Json& args, FileDialogKind kind, const Label& parent) {
  FileDialogOptions options{kind, text_of(args, "title"), filters_of(args), std::nullopt, std::nullopt, parent};
  if (std::string path = text_of(args, "defaultPath"); !path.empty()) {
    std::filesystem::path default_path(path);
    if (kind == FileDialogKind::save_file && default_path.has_filename()) {
      options.file_name = default_path.filename().string();
      if (default_path.has_parent_path()) options.directory = default_path.parent_path();
    } else {
      options.directory = default_path;
    }
  }
  return options;
}

// The answer a page receives: the chosen path, or null when cancelled.
Result<Json> path_answer(FileAnswer answer, bool as_list) {
  // A dialog failure rejects, and a cancel answers null even when a list was asked for.
  if (!answer) return support::fail(answer.error());
  if (!*answer) return Json(nullptr);
  // A chosen address that names no file path rejects with into_path's text.
  TRY_ASSIGN(auto path, (*answer)->into_path());
  Json text = path.string();
  // multiple only wraps the single chosen path in a one-element array; the options passed to the
  // dialog carry no such flag.
  return as_list ? Json::array({text}) : text;
}

void answer_with(const InvokeResponder& responder, Result<Json> result) {
  if (result) {
    responder.resolve(std::move(*result));
  } else {
    responder.reject(result.error());
  }
}

// Any kind other than "warning" or "error", including an empty one, shows an info dialog.
MessageKind kind_of(const std::string& kind) {
  if (kind == "warning") return MessageKind::warning;
  if (kind == "error") return MessageKind::error;
  return MessageKind::info;
}

}  // namespace

bool DialogFacility::on_command(App& app, const std::string& command, Invocation& invocation) {
  const Json& args = arguments(invocation);
  // The arguments, responder and parent are copied out here because the spawned tasks outlive this
  // call; responder copies share one answer.
  const InvokeResponder responder = invocation.responder;
  const Label parent = invocation.webview;
  if (command == "open") {
    const bool directory = flag_of(args, "directory");
    const bool multiple = flag_of(args, "multiple");
    FileDialogOptions options =
        file_options_of(args, directory ? FileDialogKind::pick_folder : FileDialogKind::open_file, parent);
    (void)app.runtime().spawn_blocking([app, options, directory, multiple, responder] {
      Dialogs dialogs = app.dialogs();
      answer_with(responder,
                  path_answer(directory ? dialogs.pick_folder(options) : dialogs.open_file(options), multiple));
    });
    return true;
  }
  if (command == "save") {
    FileDialogOptions options = file_options_of(args, FileDialogKind::save_file, parent);
    (void)app.runtime().spawn_blocking(
        [app, options, responder] { answer_with(responder, path_answer(app.dialogs().save_file(options), false)); });
    return true;
  }
  if (command == "message") {
    MessageDialogOptions options{
        text_of(args, "title"), text_of(args, "message"), kind_of(text_of(args, "kind")), {}, parent};
    if (auto buttons = args.find("buttons"); buttons != args.end() && buttons->is_array()) {
      for (const auto& button : *buttons) {
        if (button.is_string()) options.buttons.push_back(button.get<std::string>());
      }
    }
    (void)app.runtime().spawn_blocking([app, options, responder] {
      auto answer = app.dialogs().message(options);
      if (!answer) return responder.reject(answer.error());
      // Resolves with the pressed button's text, or null when the dialog was dismissed.
      responder.resolve(*answer ? Json(**answer) : Json(nullptr));
    });
    return true;
  }
  // Unknown commands return false untouched, so the dispatcher rejects them as not found.
  return false;
}

}  // namespace framework::dialogs
