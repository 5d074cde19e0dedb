#pragma once

// A path read as its components read it: "/x/Book.ufo/" names what
// "/x/Book.ufo" names, with that last component as its file name. The root
// and the empty path stay as they are.

#include <filesystem>

namespace support::files {

std::filesystem::path without_trailing_separators(std::filesystem::path path);

}  // namespace support::files
