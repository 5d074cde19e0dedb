#pragma once

// The C++ source that defines configuration/compiled_data.hpp.

#include <string>
#include <vector>

#include "configuration/generator/build_config.hpp"
#include "configuration/generator/page_folder.hpp"
#include "configuration/generator/script_digests.hpp"
#include "configuration/generator/slot_layout.hpp"

namespace configuration::generator {

struct StoredPageFile {
  std::string key;
  std::string brotli;
  std::size_t size = 0;  // decompressed
};

struct GeneratedInputs {
  BuildConfig config;
  std::vector<StoredPageFile> files;  // in key order
  SlotLayout layout;                  // over the keys of `files`
  ScriptDigests digests;
  std::vector<std::string> global_scripts;  // empty when the configuration turns them off
  std::string default_window_icon_png;
};

std::string generated_source(const GeneratedInputs& inputs);

}  // namespace configuration::generator
