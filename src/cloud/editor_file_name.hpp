#pragma once

// Which file of the editor-assets folder a request path names, before the
// folder is read. Pure; any thread.
//
// "/edit/<uid>" (a valid project uid) is the editor page, "index.html" at
// the folder's top; any other path names its file with its leading "/"s
// removed. Each segment must be non-empty, not begin with "." (so neither
// "." nor ".." nor a hidden file), and hold only ASCII letters, digits,
// "-", "." and "_"; the extension (after the last ".") must be one of js,
// css, otf, html, wasm, in lower case. A name therefore never leaves the
// folder.

#include <optional>
#include <string>
#include <string_view>

namespace cloud {

inline constexpr std::string_view editor_page_file = "index.html";

struct EditorFileName {
  std::string relative;           // below the folder, "/"-separated
  std::string_view content_type;  // by the extension
};

// None for a path that names no editor file.
std::optional<EditorFileName> editor_file_name(std::string_view path);

}  // namespace cloud
