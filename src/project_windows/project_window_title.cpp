#include "project_windows/project_window_title.hpp"

#include <string_view>

#include "project_windows/product_name.hpp"
#include "support/text/utf8.hpp"

namespace project_windows {

namespace {

// The last component that names something. std::filesystem::path::filename()
// is empty for "a/b/" and "." for "a/b/.", so the components are read here.
std::string_view file_name(std::string_view path) {
  std::string_view last;
  while (!path.empty()) {
    const auto slash = path.rfind('/');
    const std::string_view component = slash == std::string_view::npos ? path : path.substr(slash + 1);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    if (component.empty() || component == ".") continue;
    last = component;
    break;
  }
  return last == ".." ? std::string_view() : last;
}

}  // namespace

std::string project_window_title(const framework::App& app, const std::filesystem::path& project) {
  const std::string name = support::text::decode_lossy(file_name(project.native()));
  return name + " \u2014 " + product_name(app);
}

}  // namespace project_windows
