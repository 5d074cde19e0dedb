#include "platform/gtk/gtk_platform.hpp"

#include <gtk/gtk.h>

#include <vector>

#include "platform/gtk/core.hpp"
#include "platform/gtk/termination_watch.hpp"

namespace platform::gtk {

namespace {

// Enough rounds for pending answers and releases to run at the end; WebKit
// may keep sources of its own alive, so the drain is bounded.
constexpr int final_drain_rounds = 200;

gboolean report_ready(gpointer events) {
  static_cast<framework::PlatformEvents*>(events)->on_ready();
  return G_SOURCE_REMOVE;
}

}  // namespace

GtkPlatform::GtkPlatform(const std::optional<std::filesystem::path>& data_dir, std::string default_icon_png)
    : core_(std::make_unique<Core>(data_dir, std::move(default_icon_png))), ui_thread_(std::this_thread::get_id()) {}

GtkPlatform::~GtkPlatform() {
  // GTK objects may only go on the UI thread. Released elsewhere (the last
  // application handle dropped by a worker), the process is ending anyway.
  if (std::this_thread::get_id() != ui_thread_) {
    (void)core_.release();
    return;
  }
  destroy_everything();
}

void GtkPlatform::destroy_everything() {
  core_->events = nullptr;
  core_->waker.set_handler(nullptr);
  std::vector<GtkWidget*> windows;
  for (const auto& [label, host] : core_->windows) windows.push_back(host->window);
  for (GtkWidget* window : windows) gtk_widget_destroy(window);
  for (int round = 0; round < final_drain_rounds && g_main_context_iteration(nullptr, FALSE); ++round) {
  }
  core_.reset();
}

framework::Status GtkPlatform::register_scheme(const std::string& scheme) { return core_->web.register_scheme(scheme); }

std::string GtkPlatform::app_page_url(const std::string& path) const {
  const auto start = path.find_first_not_of('/');
  return "app://localhost/" + (start == std::string::npos ? std::string() : path.substr(start));
}

std::string GtkPlatform::scheme_root_url(const std::string& scheme) const { return scheme + "://localhost"; }

void GtkPlatform::run(framework::PlatformEvents& events) {
  if (std::exchange(quit_requested_, false)) return;
  core_->events = &events;
  core_->waker.set_handler([&events] { events.on_wake(); });
  // Before anything else the loop would dispatch, wakes queued earlier included.
  g_idle_add_full(G_PRIORITY_HIGH, report_ready, &events, nullptr);
  {
    const TerminationWatch termination([&events] { events.on_termination_requested(); });
    gtk_main();
  }
  core_->waker.set_handler(nullptr);
  core_->events = nullptr;
}

void GtkPlatform::quit() {
  if (gtk_main_level() > 0) {
    gtk_main_quit();
  } else {
    quit_requested_ = true;
  }
}

void GtkPlatform::wake() { core_->waker.wake(); }

}  // namespace platform::gtk
