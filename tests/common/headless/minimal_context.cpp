/*
 * Builds a fixed test Context, with one window config per requested label and fixed identity and
 * package fields.
 */
#include "common/headless/minimal_context.hpp"

namespace test_support {

framework::Context minimal_context(std::vector<framework::Label> windows) {
  framework::Context context;
  context.config.product_name = "Headless Test";
  context.config.version = test_version;
  context.config.identifier = test_identifier;
  // The title is copied from the label before the label is moved, so neither field is left with a
  // moved-from string.
  for (auto& label : windows) {
    framework::WindowConfig window;
    window.title = label;
    window.label = std::move(label);
    window.url = framework::PageUrl::app_page("index.html");
    context.config.windows.push_back(std::move(window));
  }
  context.package.name = test_package_name;
  context.package.version = {.major = 1, .minor = 2, .patch = 3, .pre_release = {}, .build = {}};
  return context;
}

}  // namespace test_support
