#pragma once

// The application's settings, fixed when the program is built and handed to
// the framework once at start-up. Nothing changes them afterwards.

#include <optional>
#include <string>
#include <vector>

#include "framework/labels.hpp"
#include "support/json.hpp"

namespace framework {

// Where a window's own web view starts: a page among the embedded page
// files ("index.html"), served by the asset scheme.
struct PageUrl {
  std::string value = "index.html";

  static PageUrl app_page(std::string path) { return {std::move(path)}; }
};

struct WindowConfig {
  Label label = "main";
  PageUrl url;
  std::string title = "app";
  double width = 800;  // logical units
  double height = 600;
  std::optional<double> x;
  std::optional<double> y;
  bool maximized = false;
  bool visible = true;
  bool focus = true;
  bool decorations = true;
  bool resizable = true;
  bool create = true;  // created when the application is built
};

struct SemanticVersion {
  unsigned long long major = 0;
  unsigned long long minor = 0;
  unsigned long long patch = 0;
  std::string pre_release;
  std::string build;
  std::string text() const;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct AppConfig {
  std::optional<std::string> product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  // Settings of facilities by key ("updater"), as the configuration wrote them.
  support::Json plugins = support::Json::object();
};

}  // namespace framework
