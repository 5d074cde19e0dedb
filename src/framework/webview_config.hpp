#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/labels.hpp"
#include "support/url/url.hpp"

namespace framework {

// Asked before every navigation of the web view; false cancels it.
using NavigationFilter = std::function<bool(const support::url::Url&)>;

struct WebviewConfig {
  Label label;
  std::string url;                     // absolute address
  NavigationFilter navigation_filter;  // none: every navigation passes
  bool auto_resize = false;
  std::vector<std::string> init_scripts;  // after the framework's and the global ones
};

}  // namespace framework
