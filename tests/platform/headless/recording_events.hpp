#pragma once

// A PlatformEvents that writes down every call, notes whether each came on
// the loop thread, and answers as the test sets it up.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/platform.hpp"

namespace headless_test {

class RecordingEvents : public framework::PlatformEvents {
 public:
  // What the events answer; set before the loop starts.
  bool keep_open = false;
  std::function<bool(const framework::Label&, const std::string&)> allow_navigation;  // none: all
  std::function<void()> ready_hook;
  std::function<void(const framework::Label&, const std::string&, std::string, framework::InvokeResponder)>
      invoke_hook;  // none: answers with the page address
  std::function<void(const std::string&, framework::SchemeRequest, framework::SchemeResponder)> scheme_hook;

  std::atomic<int> wakes{0};

  std::vector<std::string> log() const;
  void clear_log();
  // True when every call so far came on the thread of the first one.
  bool all_on_one_thread() const;
  void wait_until_ready();

  void on_ready() override;
  void on_wake() override;
  bool on_close_requested(const framework::Label& window) override;
  void on_window_destroyed(const framework::Label& window) override;
  void on_focus_changed(const framework::Label& window, bool focused) override;
  void on_window_changed(const framework::Label& window) override;
  bool on_navigation(const framework::Label& webview, const std::string& url) override;
  void on_scheme_request(const std::string& scheme, const framework::Label& webview, framework::SchemeRequest request,
                         framework::SchemeResponder responder) override;
  void on_invoke(const framework::Label& webview, const std::string& page_url, std::string name,
                 framework::Payload payload, framework::InvokeResponder responder) override;
  void on_menu_item(const std::string& item_id) override;
  void on_page_loaded(const framework::Label& webview, bool succeeded) override;
  void on_termination_requested() override;

 private:
  void note(std::string entry);

  mutable std::mutex mutex_;
  std::condition_variable ready_changed_;
  std::vector<std::string> log_;
  std::thread::id first_thread_;
  bool one_thread_ = true;
  bool ready_ = false;
};

}  // namespace headless_test
