#pragma once

// The configuration file, read and checked. Every setting the program's
// framework cannot honour is refused here, at build time, with a message that
// names the setting, rather than being dropped silently.

#include <filesystem>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace configuration::generator {

struct WindowEntry {
  std::string label;
  std::string url;
  std::string title;
  double width = 0;
  double height = 0;
};

struct UpdaterEntry {
  std::vector<std::string> endpoints;
  std::string pubkey;
  bool require_signed_version = false;
};

struct AccessEntry {
  std::vector<std::string> commands;  // full names, in byte order
  std::vector<std::string> webview_patterns;
  std::vector<std::string> window_patterns;
};

struct BuildConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  WindowEntry window;
  std::filesystem::path page_folder;         // absolute
  std::vector<std::filesystem::path> icons;  // absolute, in the file's order
  bool global_scripts = false;
  UpdaterEntry updater;
  AccessEntry access;
};

// BLOCKING: reads the file. Relative paths in it are taken from its folder.
support::Result<BuildConfig> read_build_config(const std::filesystem::path& file);

}  // namespace configuration::generator
