#pragma once

// The settings of the configuration file as the build step compiles them into
// the program: plain constant data, so that nothing is read at run time.

#include <span>
#include <string_view>

namespace configuration {

struct WindowSettings {
  std::string_view label;
  std::string_view url;  // a page among the embedded page files
  std::string_view title;
  double width = 0;
  double height = 0;
};

struct UpdaterSettings {
  std::span<const std::string_view> endpoints;
  std::string_view pubkey;  // base64 of a minisign public-key file
  bool require_signed_version = false;
};

// The built-in commands pages may invoke, already resolved to full names
// ("plugin:<family>|<command>"), in byte order, and who may invoke them.
struct AccessGrant {
  std::span<const std::string_view> commands;
  std::span<const std::string_view> webview_patterns;
  std::span<const std::string_view> window_patterns;
};

struct Settings {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view package_name;
  WindowSettings window;
  UpdaterSettings updater;
  AccessGrant access;
  // Added to every web view, in order; empty when the configuration turns
  // the global scripts off.
  std::span<const std::string_view> global_scripts;
  std::span<const unsigned char> default_window_icon_png;
};

}  // namespace configuration
