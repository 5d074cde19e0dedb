#pragma once

// fitted_file_name: a default file name that the file system can hold. A
// name is at most NAME_MAX (255) bytes, and a dialog that proposes a longer
// one sets the user up for a save that fails after the choice. A name that
// another is later formed from leaves room for what is added: a family
// folder, whose Designspace file is its name and ".designspace", is held to
// 255 - 12 bytes.
//
// The stem is cut, never the suffix (the extension the dialog's filter
// names, " Copy.ufo" for a duplicate): at the last boundary between
// graphemes (user-perceived characters, ICU's rules) that lets the suffix
// fit, so no accent is parted from its letter nor an emoji sequence split;
// only when not even the first grapheme fits, at the last boundary between
// code points. White space the cut leaves at the stem's end goes too.
//
// `stem` is valid UTF-8 and `suffix` fits within `limit` with room to spare
// (every caller passes a short suffix). Pure; any thread.

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace project_sessions {

inline constexpr std::size_t file_name_limit = NAME_MAX;

// The stem, cut as above, and the suffix: at most `limit` bytes in all.
std::string fitted_file_name(std::string_view stem, std::string_view suffix, std::size_t limit = file_name_limit);

}  // namespace project_sessions
