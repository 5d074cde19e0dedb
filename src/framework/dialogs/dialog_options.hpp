#pragma once

// Native dialogs as the framework describes them to a platform.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/labels.hpp"
#include "framework/result.hpp"

namespace framework::dialogs {

enum class MessageKind { info, warning, error };

struct MessageDialogOptions {
  std::string title;
  std::string text;
  MessageKind kind = MessageKind::info;
  std::vector<std::string> buttons;  // in order; empty: one "Ok" button
  std::optional<Label> parent;
};

// The text of the pressed button; none when the dialog was dismissed.
using MessageAnswer = std::optional<std::string>;

enum class FileDialogKind { open_file, pick_folder, save_file };

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct FileDialogOptions {
  FileDialogKind kind = FileDialogKind::open_file;
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::filesystem::path> directory;  // where it starts; none: the home folder
  std::optional<std::string> file_name;            // suggested name (save)
  std::optional<Label> parent;
};

// A chosen location: a file-system path, or an address that names none.
struct FilePath {
  std::variant<std::filesystem::path, std::string> location;

  // The path, or "URL is not a valid path" for an address that is not one.
  Result<std::filesystem::path> into_path() const;
};

// The chosen location; none when the user cancelled; or an error.
using FileAnswer = Result<std::optional<FilePath>>;

}  // namespace framework::dialogs
