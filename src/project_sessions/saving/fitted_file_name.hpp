#pragma once

// fitted_file_name: a default file name that the file system can hold. A
// name is at most NAME_MAX (255) bytes, and a dialog that proposes a longer
// one sets the user up for a save that fails after the choice. The stem is
// cut, never the suffix (the extension the dialog's filter names): at the
// last boundary between graphemes (user-perceived characters, ICU's rules)
// that lets the suffix fit, so no accent is parted from its letter nor an
// emoji sequence split; only when not even the first grapheme fits, at the
// last boundary between code points. White space the cut leaves at the
// stem's end goes too.
//
// `stem` is valid UTF-8 and `suffix` fits with room to spare (both callers
// pass a short extension). Pure; any thread.

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace project_sessions {

inline constexpr std::size_t file_name_limit = NAME_MAX;

std::string fitted_file_name(std::string_view stem, std::string_view suffix);

}  // namespace project_sessions
