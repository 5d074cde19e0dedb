/*
 * Every callback adds a line of text to one log under a single mutex, then answers from the fields
 * the test set. note also remembers the thread of the first logged call and clears one_thread_ if
 * a later call comes from another thread, so a test can check that the platform reports everything
 * on its loop thread. on_ready releases wait_until_ready through a condition variable, which is
 * how the fixture's start knows the loop is running.
 */
#include "recording_events.hpp"

namespace headless_test {

using framework::Label;

std::vector<std::string> RecordingEvents::log() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the caller can read it while the loop keeps adding entries.
  return log_;
}

void RecordingEvents::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

bool RecordingEvents::all_on_one_thread() const {
  std::lock_guard lock(mutex_);
  return one_thread_;
}

void RecordingEvents::wait_until_ready() {
  std::unique_lock lock(mutex_);
  ready_changed_.wait(lock, [this] { return ready_; });
}

void RecordingEvents::note(std::string entry) {
  std::lock_guard lock(mutex_);
  // The thread is fixed only while the log is empty and no thread is stored yet. After clear_log
  // the log is empty again, but the stored id is no longer the default, so it stays.
  if (log_.empty() && first_thread_ == std::thread::id()) first_thread_ = std::this_thread::get_id();
  if (first_thread_ != std::this_thread::get_id()) one_thread_ = false;
  log_.push_back(std::move(entry));
}

void RecordingEvents::on_ready() {
  // The hook runs after the entry is noted and before ready_ is set, with the mutex released, so
  // it may call back into note and wait_until_ready is still blocked while it runs.
  note("ready");
  if (ready_hook) ready_hook();
  std::lock_guard lock(mutex_);
  ready_ = true;
  ready_changed_.notify_all();
}

// Wakes are counted, not logged: the loop coalesces them.
void RecordingEvents::on_wake() {
  {
    std::lock_guard lock(mutex_);
    // This compares with the thread of the first logged call but never sets it.
    if (std::this_thread::get_id() != first_thread_) one_thread_ = false;
  }
  // The counter is atomic, so it is raised outside the lock.
  ++wakes;
}

bool RecordingEvents::on_close_requested(const Label& window) {
  note("close_requested " + window);
  return keep_open;
}

void RecordingEvents::on_window_destroyed(const Label& window) { note("destroyed " + window); }

void RecordingEvents::on_focus_changed(const Label& window, bool focused) {
  note((focused ? "focus_gained " : "focus_lost ") + window);
}

void RecordingEvents::on_window_changed(const Label& window) { note("changed " + window); }

bool RecordingEvents::on_navigation(const Label& webview, const std::string& url) {
  note("navigation " + webview + " " + url);
  // With no filter every address passes; otherwise the filter alone decides.
  return !allow_navigation || allow_navigation(webview, url);
}

void RecordingEvents::on_scheme_request(const std::string& scheme, const Label& webview,
                                        framework::SchemeRequest request, framework::SchemeResponder responder) {
  note("scheme " + scheme + " " + webview + " " + request.uri);
  if (scheme_hook) scheme_hook(webview, std::move(request), std::move(responder));
}

void RecordingEvents::on_invoke(const Label& webview, const std::string& page_url, std::string name, framework::Payload,
                                framework::InvokeResponder responder) {
  note("invoke " + webview + " " + name);
  if (invoke_hook) {
    invoke_hook(webview, page_url, std::move(name), std::move(responder));
  } else {
    // With no hook the invocation resolves with the page address it came from.
    responder.resolve(page_url);
  }
}

void RecordingEvents::on_menu_item(const std::string& item_id) { note("menu " + item_id); }

void RecordingEvents::on_page_loaded(const Label& webview, bool succeeded) {
  note("loaded " + webview + (succeeded ? " ok" : " failed"));
}

void RecordingEvents::on_termination_requested() { note("termination"); }

}  // namespace headless_test
