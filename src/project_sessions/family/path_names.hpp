#pragma once

// The name a path's components give it, read from its bytes: the last
// component that names something. A trailing "/" or "." component is no
// name ("/x/Fam/" and "/x/Fam/." name "Fam"); "", "/" and a path ending in
// ".." have none (the empty view). Nothing is looked up on disk.

#include <string_view>

namespace project_sessions {

std::string_view last_path_name(std::string_view path);

}  // namespace project_sessions
