/*
 * Asks for a destination with a save dialog built from the format and the trimmed name. It saves
 * the bytes, unsynced, with the atomic save into the chosen path's folder as given. A failed save
 * becomes one of two texts, depending on whether the rename step was the one that failed.
 */
#include "project_sessions/saving/export_save_blocking.hpp"

#include <utility>

#include "framework/dialogs/dialogs.hpp"
#include "project_sessions/saving/chosen_folder.hpp"
#include "project_sessions/saving/fitted_file_name.hpp"
#include "support/files/atomic_save.hpp"
#include "support/text/utf8.hpp"
#include "support/text/whitespace.hpp"

namespace project_sessions {

namespace {

using framework::dialogs::FileDialogOptions;
using support::files::SaveError;
using support::files::SaveStep;

FileDialogOptions save_dialog(std::string_view format, std::string_view name) {
  std::string stem(support::text::trim_whitespace(name));
  // A name that is empty, or only white space before trimming, falls back to "Font", so the dialog
  // never offers a bare ".<format>".
  if (stem.empty()) stem = "Font";
  FileDialogOptions options;
  options.title = "Save exported font";
  options.filters = {{"Font", {std::string(format)}}};
  options.file_name = fitted_file_name(stem, "." + std::string(format));
  return options;
}

// The path in double quotes, with quotes and backslashes escaped, so that
// where it ends cannot be mistaken; bytes that are not UTF-8 show as U+FFFD.
std::string quoted(const std::filesystem::path& path) {
  std::string text = "\"";
  for (const char c : support::text::decode_lossy(path.native())) {
    // Escaping happens after the lossy decoding, so a path such as a"b shows as "a\"b" and a quote
    // inside it cannot end the quoted text early.
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  return text + "\"";
}

std::string save_error_text(const SaveError& error) {
  if (error.step == SaveStep::rename) return "failed to persist temporary file: " + error.system_text;
  return error.system_text + " at path " + quoted(error.temporary_path);
}

}  // namespace

support::Result<bool> export_save_blocking(const framework::App& app, std::string_view format, std::string_view name,
                                           std::string bytes) {
  TRY_ASSIGN(const auto answer, app.dialogs().save_file(save_dialog(format, name)));
  if (!answer) return false;
  TRY_ASSIGN(const auto target, answer->into_path());
  TRY_ASSIGN(const auto folder, chosen_folder(target));
  auto saved = support::files::save_replacing(folder, target, bytes, {.sync = false});
  if (!saved) return support::fail(save_error_text(saved.error()));
  return true;
}

}  // namespace project_sessions
