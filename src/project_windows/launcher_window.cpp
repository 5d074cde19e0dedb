#include "project_windows/launcher_window.hpp"

#include "project_windows/label_counters.hpp"
#include "project_windows/product_name.hpp"
#include "project_windows/start_script.hpp"

namespace project_windows {

namespace {

constexpr const char* launcher_page = "index.html";

// The first window that answers that it has the focus. A query that fails
// counts as not focused. The registry's snapshot has no defined order.
std::optional<framework::Window> focused_window(const framework::App& app) {
  for (const auto& window : app.windows()) {
    if (window.is_focused().value_or(false)) return window;
  }
  return std::nullopt;
}

// The window the user is working in lends its size and maximized state; the
// size in logical units, fraction kept, so only the toolkit rounds it.
void follow_focused_window(const framework::App& app, framework::WindowConfig& config) {
  auto focused = focused_window(app);
  if (!focused) return;
  auto size = focused->inner_size();
  auto scale = focused->scale_factor();
  if (size && scale) {
    config.width = static_cast<double>(size->width) / *scale;
    config.height = static_cast<double>(size->height) / *scale;
  }
  config.maximized = focused->is_maximized().value_or(false);
}

}  // namespace

support::Status open_launcher_window(const framework::App& app, std::optional<std::string> action,
                                     std::optional<std::filesystem::path> project) {
  // The number first: an attempt that fails at any later step still uses it up.
  framework::Label label = next_launcher_label();
  const auto& declared = app.config().windows;
  if (declared.empty()) return support::fail("the configuration declares no window to copy");
  framework::WindowConfig config = declared.front();
  config.label = std::move(label);
  config.title = product_name(app);
  config.url = framework::PageUrl::app_page(launcher_page);
  follow_focused_window(app, config);
  TRY_ASSIGN(std::string script, start_script(action, project));
  TRY_ASSIGN(framework::Window window, app.create_window(config, {std::move(script)}));
  return window.set_focus();
}

}  // namespace project_windows
