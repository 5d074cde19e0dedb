/*
 * Keeps, under one mutex, a map of window records and a map of web view records keyed by label,
 * each web view record naming its window. A window's own web view is entered under the window's
 * label, so a label is unique across both maps, and removing a window sweeps every web view that
 * names it. Lookups on an unknown label give empty results rather than failing.
 */
#include "framework/registry.hpp"

namespace framework {

// Takes no lock: both callers already hold mutex_, and std::mutex is not recursive.
bool Registry::label_taken(const Label& label) const { return windows_.contains(label) || webviews_.contains(label); }

Status Registry::add_window(const Label& window) {
  std::lock_guard lock(mutex_);
  if (label_taken(window)) return support::fail("a window or web view with the label `" + window + "` already exists");
  windows_[window] = {};
  // The window's own web view shares its label and gets no filter, so navigation_filter gives an
  // empty one for it.
  webviews_[window] = {window, nullptr};
  return support::ok();
}

Status Registry::add_child_webview(const Label& window, const Label& webview, NavigationFilter filter) {
  std::lock_guard lock(mutex_);
  if (!windows_.contains(window)) return support::fail("window not found: " + window);
  if (label_taken(webview))
    return support::fail("a window or web view with the label `" + webview + "` already exists");
  webviews_[webview] = {window, std::move(filter)};
  return support::ok();
}

void Registry::remove_window(const Label& window) {
  std::lock_guard lock(mutex_);
  windows_.erase(window);
  // This also erases the window's own web view, since its record names the window.
  std::erase_if(webviews_, [&](const auto& entry) { return entry.second.window == window; });
}

void Registry::remove_webview(const Label& webview) {
  std::lock_guard lock(mutex_);
  webviews_.erase(webview);
}

bool Registry::has_window(const Label& window) const {
  std::lock_guard lock(mutex_);
  return windows_.contains(window);
}

bool Registry::has_webview(const Label& webview) const {
  std::lock_guard lock(mutex_);
  return webviews_.contains(webview);
}

std::vector<Label> Registry::windows() const {
  std::lock_guard lock(mutex_);
  std::vector<Label> labels;
  for (const auto& [label, record] : windows_) labels.push_back(label);
  return labels;
}

std::vector<Label> Registry::webviews() const {
  std::lock_guard lock(mutex_);
  std::vector<Label> labels;
  for (const auto& [label, record] : webviews_) labels.push_back(label);
  return labels;
}

std::vector<Label> Registry::webviews_of(const Label& window) const {
  std::lock_guard lock(mutex_);
  std::vector<Label> labels;
  for (const auto& [label, record] : webviews_) {
    if (record.window == window) labels.push_back(label);
  }
  return labels;
}

std::optional<Label> Registry::window_of(const Label& webview) const {
  std::lock_guard lock(mutex_);
  auto found = webviews_.find(webview);
  if (found == webviews_.end()) return std::nullopt;
  return found->second.window;
}

NavigationFilter Registry::navigation_filter(const Label& webview) const {
  std::lock_guard lock(mutex_);
  auto found = webviews_.find(webview);
  // An unknown web view yields an empty filter, the same as a window's own web view.
  return found == webviews_.end() ? nullptr : found->second.filter;
}

void Registry::set_page_loaded(const Label& webview, bool succeeded) {
  std::lock_guard lock(mutex_);
  auto found = webviews_.find(webview);
  // A label that is absent or already removed is ignored, so a load reported after removal changes
  // nothing.
  if (found != webviews_.end()) found->second.page_loaded = succeeded;
}

bool Registry::page_loaded(const Label& webview) const {
  std::lock_guard lock(mutex_);
  auto found = webviews_.find(webview);
  return found != webviews_.end() && found->second.page_loaded;
}

void Registry::set_window_menu(const Label& window, std::shared_ptr<menu::BarModel> bar) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(window);
  // Ignored for an unknown window; the bar is a shared pointer, so several windows may hold the
  // same model.
  if (found != windows_.end()) found->second.menu = std::move(bar);
}

std::shared_ptr<menu::BarModel> Registry::window_menu(const Label& window) const {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : found->second.menu;
}

}  // namespace framework
