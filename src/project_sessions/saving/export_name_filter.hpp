#pragma once

// export_name_filter: the file name a page suggests for an exported font,
// cleaned for use as a default file name. Kept, in order, are the characters
// that are alphanumeric in Unicode's sense (the Alphabetic property, which
// takes in combining marks such as U+093F besides letters; or the general
// category Nd, Nl or No) and the ASCII space, "-", "_", "[", "]" and ",".
// Everything else goes: dots, separators, quotes, other white space, and any
// byte that is not part of valid UTF-8. At most 100 characters are kept; the
// rest of the name is ignored. Nothing is trimmed and no case changes; the
// result may be empty. The character data is ICU's.
//
// Pure; any thread.

#include <string>
#include <string_view>

namespace project_sessions {

inline constexpr std::size_t export_name_limit = 100;

std::string export_name_filter(std::string_view name);

}  // namespace project_sessions
