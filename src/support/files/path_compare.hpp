#pragma once

// Comparing paths by their components, as text only: nothing is looked up
// on disk, ".." and links are not resolved. Windows-style and POSIX-style
// paths are handled alike, so that paths saved on either kind of system
// compare the same way:
// - "/" and "\" are both separators; repeated separators, a trailing
//   separator and "." components after the first do not count (a leading
//   "." of a relative path does, as in "./a");
// - a leading drive ("C:") is compared without regard to the letter's case;
// - every other character must match exactly, letter case included;
// - a rooted path never equals an unrooted one ("/a" vs "a", "C:\a" vs "C:a").

#include <string_view>

namespace support::files {

bool paths_equal(std::string_view a, std::string_view b);

// True when the first components of `path` are those of `prefix`, whole
// component by whole component: "/p/Book.ufo/x" and "/p/Book.ufo" start with
// "/p/Book.ufo", "/p/Book.ufo2" does not.
bool path_starts_with(std::string_view path, std::string_view prefix);

}  // namespace support::files
