#pragma once

// Everything fixed at build time that the application is built from.

#include <memory>
#include <string>
#include <vector>

#include "framework/access_list.hpp"
#include "framework/assets.hpp"
#include "framework/config.hpp"

namespace framework {

struct Context {
  AppConfig config;
  PackageInfo package;
  std::string default_window_icon_png;  // empty: none
  AccessList access_list;
  std::shared_ptr<const Assets> assets;
  // Added, in order, to the main frame of every web view the framework creates.
  std::vector<std::string> global_scripts;
};

}  // namespace framework
