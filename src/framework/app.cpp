/*
 * Implements App, Window and Webview as lightweight handles over the shared AppCore: each handle
 * holds a label and the App, and platform work goes to the UI thread through run_on_ui. Window and
 * webview operations pass through on_window or on_webview, which first confirm on the UI thread
 * that the label is still registered and otherwise fail with a "not found" message. Queries
 * answered from the registry alone, such as windows() or menu(), do not go through run_on_ui.
 * State values are stored type-erased, keyed by type_index, in the core.
 */
#include "framework/app.hpp"

#include <cxxabi.h>

#include <cstdlib>

#include "framework/app_core.hpp"
#include "framework/dialogs/dialogs.hpp"
#include "framework/folders.hpp"

namespace framework {

namespace detail {

// Turns the mangled type name into readable text for messages; if demangling fails the raw name is
// kept, and free on a null pointer does nothing.
std::string demangled_type_name(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = (status == 0 && name != nullptr) ? name : type.name();
  std::free(name);
  return text;
}

}  // namespace detail

namespace {

std::string window_not_found(const Label& label) { return "window not found: " + label; }
std::string webview_not_found(const Label& label) { return "webview not found: " + label; }

// Runs a platform operation for a window on the UI thread, after checking
// that the window still exists.
template <class F>
auto on_window(const App& app, const Label& label, F operation) {
  AppCore* core = &app.core();
  // The lambda returns the operation's own type, so a missing window fails through the same Result
  // type the operation would return.
  return app.run_on_ui([core, label, operation]() -> decltype(operation(core->platform())) {
    // The existence check runs in the same UI job as the operation, so a window closed earlier is
    // reported as not found and never handed to the platform.
    if (!core->registry().has_window(label)) return support::fail(window_not_found(label));
    return operation(core->platform());
  });
}

template <class F>
auto on_webview(const App& app, const Label& label, F operation) {
  AppCore* core = &app.core();
  return app.run_on_ui([core, label, operation]() -> decltype(operation(core->platform())) {
    if (!core->registry().has_webview(label)) return support::fail(webview_not_found(label));
    return operation(core->platform());
  });
}

}  // namespace

const Context& App::context() const { return core_->context(); }

Status App::manage_erased(std::type_index type, std::string type_name, std::shared_ptr<void> value) const {
  return core_->manage(type, std::move(type_name), std::move(value));
}

std::shared_ptr<void> App::state_erased(std::type_index type) const { return core_->state(type); }

// These are raw pointers into the core's facilities and stay valid only while the core keeps them.
std::vector<Facility*> App::facilities() const {
  std::vector<Facility*> facilities;
  for (const auto& facility : core_->facilities()) facilities.push_back(facility.get());
  return facilities;
}

// The registry is checked only at this moment; the window may close later, which is why each of
// its operations checks again.
std::optional<Window> App::window(const Label& label) const {
  if (!core_->registry().has_window(label)) return std::nullopt;
  return Window(*this, label);
}

std::optional<Webview> App::webview(const Label& label) const {
  if (!core_->registry().has_webview(label)) return std::nullopt;
  return Webview(*this, label);
}

std::vector<Window> App::windows() const {
  std::vector<Window> windows;
  for (auto& label : core_->registry().windows()) windows.emplace_back(*this, std::move(label));
  return windows;
}

std::vector<Webview> App::webviews() const {
  std::vector<Webview> webviews;
  for (auto& label : core_->registry().webviews()) webviews.emplace_back(*this, std::move(label));
  return webviews;
}

Result<std::filesystem::path> App::config_dir() const { return user_config_dir(config().identifier); }
Result<std::filesystem::path> App::data_dir() const { return user_data_dir(config().identifier); }
// An override set in the core wins; otherwise resources are looked up beside the executable.
Result<std::filesystem::path> App::resource_dir() const {
  if (const auto& folder = core_->resource_dir_override()) return *folder;
  return executable_dir();
}

support::tasks::Runtime& App::runtime() const { return core_->runtime(); }

bool App::on_ui_thread() const { return core_->ui().owns_current_thread(); }

void App::post_to_ui(support::tasks::Job job) const { core_->ui().post(std::move(job)); }

// Drains queued UI jobs only when called on the UI thread; from any other thread it does nothing.
void App::run_pending_ui_work() const {
  if (on_ui_thread()) core_->ui().drain();
}

Result<Window> App::create_window(const WindowConfig& config, std::vector<std::string> init_scripts) const {
  AppCore* core = core_.get();
  // The init scripts are moved into the job, and mutable lets the lambda move them on to
  // create_window. The core returns the new label, and the handle is built from it on the calling
  // thread.
  TRY_ASSIGN(Label label, run_on_ui([core, config, scripts = std::move(init_scripts)]() mutable {
               return core->create_window(config, std::move(scripts));
             }));
  return Window(*this, std::move(label));
}

Result<std::shared_ptr<menu::BarModel>> App::create_menu_bar(std::string id, std::vector<menu::Submenu> menus) const {
  TRY_ASSIGN(auto bar, menu::BarModel::build(std::move(id), std::move(menus)));
  // The built bar is copied into a new shared object.
  return std::make_shared<menu::BarModel>(bar);
}

Status App::set_app_menu(std::shared_ptr<menu::BarModel> bar) const {
  AppCore* core = core_.get();
  return run_on_ui([core, bar] { return core->set_app_menu(bar); });
}

std::shared_ptr<menu::BarModel> App::app_menu() const { return core_->app_menu(); }

Status App::set_menu_item_enabled(menu::BarModel& bar, const std::string& item_id, bool enabled) const {
  AppCore* core = core_.get();
  return run_on_ui([core, &bar, item_id, enabled]() -> Status {
    TRY_ASSIGN(bool changed, bar.set_enabled(item_id, enabled));
    // Only a change reported by set_enabled reaches the platform, so setting an item to its
    // current state does no platform work.
    if (changed) core->platform().menu_item_changed(bar, item_id);
    return support::ok();
  });
}

Status App::set_menu_item_checked(menu::BarModel& bar, const std::string& item_id, bool checked) const {
  AppCore* core = core_.get();
  return run_on_ui([core, &bar, item_id, checked]() -> Status {
    TRY_ASSIGN(bool changed, bar.set_checked(item_id, checked));
    // As for enabled, an unchanged check state makes no platform call.
    if (changed) core->platform().menu_item_changed(bar, item_id);
    return support::ok();
  });
}

void App::on_menu_event(std::function<void(const App&, const std::string&)> listener) const {
  core_->set_menu_listener(std::move(listener));
}

dialogs::Dialogs App::dialogs() const { return dialogs::Dialogs(*this); }

// Restart and exit share request_exit; a restart always asks with code 0 and the restart flag set.
void App::request_restart() const { core_->request_exit(0, true); }

void App::exit(int code) const { core_->request_exit(code, false); }

Platform& App::platform() const { return core_->platform(); }

// Window

std::vector<Webview> Window::webviews() const {
  std::vector<Webview> webviews;
  for (auto& label : app_.core().registry().webviews_of(label_)) webviews.emplace_back(app_, std::move(label));
  return webviews;
}

Status Window::set_title(const std::string& title) const {
  return on_window(app_, label_, [label = label_, title](Platform& p) { return p.set_title(label, title); });
}

Result<std::string> Window::title() const {
  return on_window(app_, label_, [label = label_](Platform& p) { return p.title(label); });
}

Status Window::maximize() const {
  return on_window(app_, label_, [label = label_](Platform& p) { return p.maximize(label); });
}

Status Window::unminimize() const {
  return on_window(app_, label_, [label = label_](Platform& p) { return p.unminimize(label); });
}

Result<bool> Window::is_maximized() const {
  return on_window(app_, label_, [label = label_](Platform& p) { return p.is_maximized(label); });
}

Status Window::set_focus() const {
  return on_window(app_, label_, [label = label_](Platform& p) { return p.focus_window(label); });
}

Result<bool> Window::is_focused() const {
  return on_window(app_, label_, [label = label_](Platform& p) { return p.is_focused(label); });
}

Result<PhysicalSize> Window::inner_size() const {
  return on_window(app_, label_, [label = label_](Platform& p) { return p.inner_size(label); });
}

Result<double> Window::scale_factor() const {
  return on_window(app_, label_, [label = label_](Platform& p) { return p.scale_factor(label); });
}

Status Window::close() const {
  return on_window(app_, label_, [label = label_](Platform& p) { return p.close_window(label); });
}

Status Window::destroy() const {
  return on_window(app_, label_, [label = label_](Platform& p) { return p.destroy_window(label); });
}

Result<Webview> Window::add_child(WebviewConfig config, PhysicalPosition position, PhysicalSize size) const {
  AppCore* core = &app_.core();
  // The label is copied before config is moved into the job, because the handle is built from it
  // after the job returns.
  Label child = config.label;
  // The result of add_child_webview is only checked; on success the handle uses the label the
  // config asked for.
  TRY(app_.run_on_ui([core, window = label_, config = std::move(config), position, size]() mutable {
    return core->add_child_webview(window, std::move(config), position, size);
  }));
  return Webview(app_, std::move(child));
}

Status Window::set_menu(std::shared_ptr<menu::BarModel> bar) const {
  AppCore* core = &app_.core();
  return app_.run_on_ui([core, window = label_, bar] { return core->set_window_menu(window, bar); });
}

std::shared_ptr<menu::BarModel> Window::menu() const {
  // A window without a menu of its own shows the app menu.
  auto own = app_.core().registry().window_menu(label_);
  return own ? own : app_.app_menu();
}

// Webview

Result<Window> Webview::window() const {
  auto window = app_.core().registry().window_of(label_);
  // A webview that the registry maps to no window is reported as not found.
  if (!window) return support::fail(webview_not_found(label_));
  return Window(app_, std::move(*window));
}

Status Webview::show() const {
  return on_webview(app_, label_, [label = label_](Platform& p) { return p.show_webview(label); });
}

Status Webview::hide() const {
  return on_webview(app_, label_, [label = label_](Platform& p) { return p.hide_webview(label); });
}

Status Webview::set_focus() const {
  return on_webview(app_, label_, [label = label_](Platform& p) { return p.focus_webview(label); });
}

Status Webview::close() const {
  // Unlike the other webview operations, closing goes to the core rather than straight to the
  // platform, with no existence check here.
  AppCore* core = &app_.core();
  return app_.run_on_ui([core, label = label_] { return core->close_webview(label); });
}

Status Webview::eval(const std::string& script) const {
  return on_webview(app_, label_, [label = label_, script](Platform& p) { return p.evaluate_script(label, script); });
}

Result<std::string> Webview::url() const {
  return on_webview(app_, label_, [label = label_](Platform& p) { return p.webview_url(label); });
}

// Read from the registry on the calling thread, not on the UI thread.
bool Webview::has_loaded_page() const { return app_.core().registry().page_loaded(label_); }

}  // namespace framework
