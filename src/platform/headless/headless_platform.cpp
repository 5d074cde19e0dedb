/*
 * Implements the platform operations that name no window: scheme registration, address forming and
 * running, quitting and waking the loop, plus the helpers that report events to the framework. run
 * keeps the events pointer for the length of the loop, and running_events hands it out only on the
 * loop thread, so emit helpers do nothing elsewhere and injection_events turns that case into a
 * loop_not_running_text failure. navigate_now and destroy_now change the table under the mutex but
 * call the application's callbacks outside it.
 */
#include "platform/headless/headless_platform.hpp"

#include <algorithm>

namespace platform::headless {

using framework::PlatformEvents;

HeadlessPlatform::Status HeadlessPlatform::register_scheme(const std::string& scheme) {
  // The scheme is the label the injected failure is matched against.
  TRY(failures_.check("register_scheme", scheme));
  // Refused once the loop has started or ended; this is also why registered_schemes needs no loop.
  if (loop_.state() != HeadlessLoop::State::not_started) {
    return support::fail("scheme `" + scheme + "` registered after the loop started");
  }
  std::lock_guard lock(mutex_);
  // Registering a scheme twice succeeds and keeps one entry.
  if (std::find(schemes_.begin(), schemes_.end(), scheme) == schemes_.end()) schemes_.push_back(scheme);
  return support::ok();
}

std::string HeadlessPlatform::app_page_url(const std::string& path) const {
  const auto start = path.find_first_not_of('/');
  return "app://localhost/" + (start == std::string::npos ? std::string() : path.substr(start));
}

std::string HeadlessPlatform::scheme_root_url(const std::string& scheme) const { return scheme + "://localhost"; }

void HeadlessPlatform::run(PlatformEvents& events) {
  // Set before the loop runs and cleared after it returns, so the pointer never outlives this run.
  events_ = &events;
  loop_.run([&events] { events.on_ready(); }, [&events] { events.on_wake(); });
  events_ = nullptr;
}

void HeadlessPlatform::quit() { loop_.quit(); }

void HeadlessPlatform::wake() { loop_.wake(); }

PlatformEvents* HeadlessPlatform::running_events() const { return loop_.on_loop_thread() ? events_ : nullptr; }

HeadlessPlatform::Result<PlatformEvents*> HeadlessPlatform::injection_events() const {
  auto* events = running_events();
  if (events == nullptr) return support::fail(loop_not_running_text);
  return events;
}

void HeadlessPlatform::emit_focus(const FocusChange& change) {
  auto* events = running_events();
  if (events == nullptr) return;
  // Loss is reported before gain, so the framework never sees two focused windows.
  if (change.lost) events->on_focus_changed(*change.lost, false);
  if (change.gained) events->on_focus_changed(*change.gained, true);
}

void HeadlessPlatform::emit_window_changed(const Label& window) {
  if (auto* events = running_events()) events->on_window_changed(window);
}

bool HeadlessPlatform::navigate_now(const Label& webview, const std::string& url) {
  auto* events = running_events();
  // The filter runs without the lock: it is the application's code.
  const bool allowed = events == nullptr || events->on_navigation(webview, url);
  if (!allowed) return false;
  with_table([&](WindowTable& table) {
    // The web view may have gone while the filter ran; then nothing is stored, yet true is still
    // returned.
    if (auto record = table.webview(webview)) (*record)->url = url;
  });
  return true;
}

void HeadlessPlatform::destroy_now(const Label& window) {
  // The event is sent only when a window was actually removed, so a second destroy reports
  // nothing.
  const bool removed = with_table([&](WindowTable& table) { return table.remove_window(window); });
  if (!removed) return;
  if (auto* events = running_events()) events->on_window_destroyed(window);
}

}  // namespace platform::headless
