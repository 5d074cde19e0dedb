#pragma once

// The files of the page folder, keyed as the asset scheme asks for them.

#include <filesystem>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace configuration::generator {

struct PageFile {
  std::string key;  // "/" + the path inside the page folder, "/" between folder names
  std::string bytes;
};

// BLOCKING: reads every regular file under the folder, in key order.
support::Result<std::vector<PageFile>> read_page_folder(const std::filesystem::path& folder);

}  // namespace configuration::generator
