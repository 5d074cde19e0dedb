#pragma once

// The application handle: cheap to copy, usable from any thread. Window and
// web view operations run on the UI thread; called from another thread they
// are carried there and the caller waits for the result.

#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "framework/config.hpp"
#include "framework/context.hpp"
#include "framework/geometry.hpp"
#include "framework/labels.hpp"
#include "framework/menu/bar_model.hpp"
#include "framework/result.hpp"
#include "framework/webview_config.hpp"
#include "support/tasks/runtime.hpp"

namespace framework {

class AppCore;
class Facility;
class Platform;
class Window;
class Webview;
namespace dialogs {
class Dialogs;
}

inline constexpr const char* loop_ended_text = "the event loop has ended";

namespace detail {
// The result of running fn on the UI thread: fn's own Result, or fn's value wrapped in one.
template <class R>
using UiResult = support::FlatResult<R>;

std::string demangled_type_name(const std::type_info& type);
}  // namespace detail

class App {
 public:
  explicit App(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

  const Context& context() const;
  const AppConfig& config() const { return context().config; }
  const PackageInfo& package_info() const { return context().package; }

  // Shared state, one value per type. A second value of a type is refused
  // with an error that names the type.
  template <class T>
  Status manage(std::shared_ptr<T> value) const {
    return manage_erased(typeid(T), detail::demangled_type_name(typeid(T)), std::move(value));
  }
  template <class T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(state_erased(typeid(T)));
  }

  // The facility of that type added at build time, or null.
  template <class T>
  T* facility() const {
    for (Facility* candidate : facilities()) {
      if (auto* found = dynamic_cast<T*>(candidate)) return found;
    }
    return nullptr;
  }
  std::vector<Facility*> facilities() const;

  std::optional<Window> window(const Label& label) const;
  std::optional<Webview> webview(const Label& label) const;
  std::vector<Window> windows() const;
  std::vector<Webview> webviews() const;

  // The per-user folders derived from the identifier, and the folder of the program.
  Result<std::filesystem::path> config_dir() const;
  Result<std::filesystem::path> data_dir() const;
  Result<std::filesystem::path> resource_dir() const;

  support::tasks::Runtime& runtime() const;

  bool on_ui_thread() const;
  void post_to_ui(support::tasks::Job job) const;
  // Runs fn on the UI thread and waits for its result; at once when already there.
  template <class F>
  detail::UiResult<std::invoke_result_t<F&>> run_on_ui(F&& fn) const;
  // Runs the UI work that other threads have queued. For UI-thread code that
  // has to wait for something those threads may be waiting on the UI for.
  void run_pending_ui_work() const;

  Result<Window> create_window(const WindowConfig& config, std::vector<std::string> init_scripts = {}) const;

  // Menus. The application bar is shown by every window without a bar of its own.
  Result<std::shared_ptr<menu::BarModel>> create_menu_bar(std::string id, std::vector<menu::Submenu> menus) const;
  Status set_app_menu(std::shared_ptr<menu::BarModel> bar) const;
  std::shared_ptr<menu::BarModel> app_menu() const;
  Status set_menu_item_enabled(menu::BarModel& bar, const std::string& item_id, bool enabled) const;
  Status set_menu_item_checked(menu::BarModel& bar, const std::string& item_id, bool checked) const;
  // One listener for every menu choice; it runs on the UI thread with the item id.
  void on_menu_event(std::function<void(const App&, const std::string&)> listener) const;

  dialogs::Dialogs dialogs() const;

  // Ends the loop as an exit and then starts the program again with the same arguments.
  void request_restart() const;
  void exit(int code) const;

  // The platform itself, for code already on the UI thread.
  Platform& platform() const;
  AppCore& core() const { return *core_; }

 private:
  Status manage_erased(std::type_index type, std::string type_name, std::shared_ptr<void> value) const;
  std::shared_ptr<void> state_erased(std::type_index type) const;

  std::shared_ptr<AppCore> core_;
};

class Window {
 public:
  Window(App app, Label label) : app_(std::move(app)), label_(std::move(label)) {}

  const Label& label() const { return label_; }
  const App& app() const { return app_; }
  std::vector<Webview> webviews() const;

  Status set_title(const std::string& title) const;
  Result<std::string> title() const;
  Status maximize() const;
  Status unminimize() const;
  Result<bool> is_maximized() const;
  Status set_focus() const;
  Result<bool> is_focused() const;
  Result<PhysicalSize> inner_size() const;
  Result<double> scale_factor() const;
  // As if the user asked: the close request may be refused.
  Status close() const;
  Status destroy() const;

  Result<Webview> add_child(WebviewConfig config, PhysicalPosition position, PhysicalSize size) const;

  Status set_menu(std::shared_ptr<menu::BarModel> bar) const;
  std::shared_ptr<menu::BarModel> menu() const;

 private:
  App app_;
  Label label_;
};

class Webview {
 public:
  Webview(App app, Label label) : app_(std::move(app)), label_(std::move(label)) {}

  const Label& label() const { return label_; }
  const App& app() const { return app_; }
  Result<Window> window() const;

  Status show() const;
  Status hide() const;
  Status set_focus() const;
  // Closes a child web view; the framework forgets its label.
  Status close() const;
  Status eval(const std::string& script) const;
  Result<std::string> url() const;
  // Whether the page the web view shows finished loading with a success
  // status: false before its first load has finished, after a load that
  // failed or answered an error status, and once the page is gone (its web
  // process ended) until a new load finishes. Reads no platform state, so
  // any thread may ask without waiting for the UI thread.
  bool has_loaded_page() const;

 private:
  App app_;
  Label label_;
};

template <class F>
detail::UiResult<std::invoke_result_t<F&>> App::run_on_ui(F&& fn) const {
  using R = std::invoke_result_t<F&>;
  using Out = detail::UiResult<R>;
  if (on_ui_thread()) {
    if constexpr (std::is_void_v<R>) {
      fn();
      return Out{};
    } else {
      return Out(fn());
    }
  }
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  // The job holds the only reference, so a job dropped unrun breaks the promise.
  post_to_ui([promise = std::move(promise), work = std::forward<F>(fn)]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        work();
        promise->set_value();
      } else {
        promise->set_value(work());
      }
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  try {
    if constexpr (std::is_void_v<R>) {
      future.get();
      return Out{};
    } else {
      return Out(future.get());
    }
  } catch (const std::future_error&) {
    // The job was dropped unrun: the loop is gone.
    return support::fail(loop_ended_text);
  } catch (...) {
    return support::fail(support::tasks::failure_text(std::current_exception()));
  }
}

}  // namespace framework
