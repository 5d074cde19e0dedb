#pragma once

// What the build step generates from the configuration file and the page
// folder. The definitions live in the generated source; every object is
// constant-initialized.

#include <span>
#include <string_view>

#include "configuration/file_table.hpp"
#include "configuration/settings.hpp"

namespace configuration::compiled {

struct PageDigests {
  std::string_view page;  // a key of the file table
  std::span<const std::string_view> digests;
};

extern const Settings settings;
extern const FileTable file_table;
// Content-security-policy hash sources ("'sha256-<base64>'") of the page
// folder's script files, which apply to every page.
extern const std::span<const std::string_view> global_digests;
// Hash sources of the scripts written inside each page.
extern const std::span<const PageDigests> page_digests;

}  // namespace configuration::compiled
