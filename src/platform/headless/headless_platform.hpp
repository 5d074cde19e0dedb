#pragma once

// A framework::Platform that keeps its windows and web views as records in
// memory, for tests. Its loop runs on the thread that calls run(), the UI
// thread. Besides the Platform operations it has a control surface for the
// test thread: it injects what a user or the system would do (close
// requests, focus, resizes, navigations, menu choices, page invocations and
// scheme requests), scripts the answers of dialogs, makes operations fail on
// demand and reads everything back.
//
// Control calls are thread-safe and blocking: each runs on the loop thread
// and waits for it. Called on the loop thread, before the loop starts or
// after it has ended, a call runs at once on the calling thread; injected
// events then fail with `loop_not_running_text`, as there is no loop to
// deliver them.

#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/platform.hpp"
#include "platform/headless/dialog_script.hpp"
#include "platform/headless/failure_injector.hpp"
#include "platform/headless/headless_loop.hpp"
#include "platform/headless/records.hpp"
#include "platform/headless/window_table.hpp"

namespace platform::headless {

inline constexpr const char* loop_not_running_text = "the headless loop is not running";

class HeadlessPlatform final : public framework::Platform {
 public:
  using Label = framework::Label;
  template <class T>
  using Result = framework::Result<T>;
  using Status = framework::Status;

  // framework::Platform. Every operation first checks the injected failures
  // under its own method name, for the label it names (add_child_webview: the
  // window's or the child's; dialogs: the parent's, "" without one;
  // register_scheme: the scheme). A window created with focus takes it when it
  // is visible. A web view's first load asks the navigation filter; a refused
  // load leaves it at "about:blank". Dialogs answer from the script (see
  // DialogScript), later, through the loop, as a real dialog would; an
  // injected failure of show_message_dialog dismisses the dialog.
  Status register_scheme(const std::string& scheme) override;
  std::string app_page_url(const std::string& path) const override;
  std::string scheme_root_url(const std::string& scheme) const override;
  void run(framework::PlatformEvents& events) override;
  void quit() override;
  void wake() override;

  Status create_window(const framework::WindowOptions& options) override;
  Status close_window(const Label& window) override;
  Status destroy_window(const Label& window) override;
  Status set_title(const Label& window, const std::string& title) override;
  Result<std::string> title(const Label& window) override;
  Status maximize(const Label& window) override;
  Status unminimize(const Label& window) override;
  Result<bool> is_maximized(const Label& window) override;
  Status focus_window(const Label& window) override;
  Result<bool> is_focused(const Label& window) override;
  Result<framework::PhysicalSize> inner_size(const Label& window) override;
  Result<double> scale_factor(const Label& window) override;
  Result<framework::WindowGeometry> geometry(const Label& window) override;

  Status add_child_webview(const Label& window, const framework::ChildWebviewOptions& options) override;
  Status show_webview(const Label& webview) override;
  Status hide_webview(const Label& webview) override;
  Status focus_webview(const Label& webview) override;
  Status close_webview(const Label& webview) override;
  Status evaluate_script(const Label& webview, const std::string& script) override;
  Result<std::string> webview_url(const Label& webview) override;

  Status show_menu_bar(const Label& window, const framework::menu::BarModel* bar) override;
  void menu_item_changed(const framework::menu::BarModel& bar, const std::string& item_id) override;

  void show_message_dialog(const framework::dialogs::MessageDialogOptions& options,
                           std::function<void(framework::dialogs::MessageAnswer)> done) override;
  void show_file_dialog(const framework::dialogs::FileDialogOptions& options,
                        std::function<void(framework::dialogs::FileAnswer)> done) override;

  // Injected events.
  // The user asks to close the window; true when it was kept open.
  Result<bool> request_close(const Label& window);
  // The system focuses the window, or takes focus from every window.
  Status focus(const Label& window);
  Status unfocus_all();
  // The user resizes or minimizes the window.
  Status resize(const Label& window, double width, double height);
  Status minimize(const Label& window);
  // The system destroys the window without asking.
  Status destroy(const Label& window);
  // The window moves to a screen of another scale.
  Status set_scale_factor(const Label& window, double factor);
  // The page navigates; true when the navigation filter allowed it.
  Result<bool> navigate(const Label& webview, const std::string& url);
  // The web view's page finished loading, with a success status or not
  // (nothing here loads pages by itself).
  Status finish_page_load(const Label& webview, bool succeeded);
  // The system asks the program to end (a termination signal).
  Status request_termination();
  // The user chooses an item from the bar of the focused window; refused
  // when that bar has no such item or the item is disabled.
  Status choose_menu_item(const std::string& item_id);

  // The page of the web view invokes a command; `page_url` defaults to the
  // web view's current address. The future holds the page's answer.
  Result<std::future<framework::InvokeAnswer>> invoke(const Label& webview, std::string name,
                                                      framework::Payload payload = support::Json::object(),
                                                      std::optional<std::string> page_url = std::nullopt);
  // The web view requests an address of the scheme. Every scheme reaches the
  // framework, registered or not, as the framework decides what to answer.
  Result<std::future<framework::SchemeResponse>> request(const Label& webview, const std::string& scheme,
                                                         framework::SchemeRequest request);

  // The scale factor of windows created from now on (1.0 at first).
  void set_default_scale_factor(double factor);

  // Failures on demand; `label` none: any label.
  void fail(std::string operation, std::optional<Label> label, std::string text, FailureMode mode = FailureMode::once);
  void clear_failure(const std::string& operation);
  void clear_failures();

  // Dialog answers, queued per kind.
  void script_message_dialog(MessageScript answer);
  void script_message_dialog(framework::dialogs::MessageAnswer answer);
  void script_file_dialog(framework::dialogs::FileDialogKind kind, FileScript answer);
  void script_file_dialog(framework::dialogs::FileDialogKind kind, framework::dialogs::FileAnswer answer);
  std::vector<framework::dialogs::MessageDialogOptions> message_dialogs_shown() const;
  std::vector<framework::dialogs::FileDialogOptions> file_dialogs_shown() const;

  // Reading back.
  std::vector<Label> windows();
  std::vector<Label> webviews();
  Result<WindowRecord> window(const Label& window);
  Result<WebviewRecord> webview(const Label& webview);
  // The window's child web views, by label.
  Result<std::vector<WebviewRecord>> children(const Label& window);
  std::optional<Label> focused_window();
  Result<std::vector<std::string>> evaluated_scripts(const Label& webview);
  // The bar the window shows (null: none). Valid while the application keeps it.
  Result<const framework::menu::BarModel*> menu_bar(const Label& window);
  Result<framework::menu::ItemState> menu_item_state(const Label& window, const std::string& item_id);
  std::vector<MenuChange> menu_changes();
  std::vector<std::string> registered_schemes();

  // Runs fn on the loop thread like a control call, for a test that has to
  // call Platform operations there.
  template <class F>
  std::invoke_result_t<F&> on_loop(F fn) {
    return loop_.call(fn);
  }

 private:
  // The running loop's events, on the loop thread only; null elsewhere.
  framework::PlatformEvents* running_events() const;
  Result<framework::PlatformEvents*> injection_events() const;

  void emit_focus(const FocusChange& change);
  void emit_window_changed(const Label& window);
  // Asks the navigation filter and moves the web view to `url` when allowed.
  bool navigate_now(const Label& webview, const std::string& url);
  void destroy_now(const Label& window);
  Status set_window_state(const std::string& operation, const Label& window, bool WindowRecord::*flag, bool value);
  template <class T>
  void deliver(std::function<void(T)> done, T answer);

  template <class F>
  auto with_table(F fn) {
    std::lock_guard lock(mutex_);
    return fn(table_);
  }

  HeadlessLoop loop_;
  FailureInjector failures_;
  DialogScript dialogs_;

  mutable std::mutex mutex_;  // guards what follows
  WindowTable table_;
  std::vector<std::string> schemes_;
  std::vector<MenuChange> menu_changes_;

  framework::PlatformEvents* events_ = nullptr;  // loop thread only
};

}  // namespace platform::headless
