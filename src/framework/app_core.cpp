/*
 * AppCore carries out the UI-thread work behind App handles and answers the platform's events. run
 * binds the UI executor to the calling thread, gives the runtime that executor, and lets the
 * platform loop call back into the on_* methods. Each event goes through emit, which hands it to
 * every facility and then to the run handler. Windows and child web views are recorded in the
 * registry before the platform creates them, and removed again if creation fails. Exit goes
 * through exit_now, which emits the exit event, destroys the remaining windows and quits the loop;
 * after that the window and termination handlers return at once.
 */
#include "framework/app_core.hpp"

#include <exception>

#include "framework/asset_protocol.hpp"
#include "framework/command_bridge.hpp"
#include "support/tasks/failure_text.hpp"
#include "support/url/url.hpp"

namespace framework {

// Members are built in declaration order, so platform_ already exists when ui_ is given the
// callback that calls platform_->wake().
AppCore::AppCore(Parts parts)
    : context_(std::move(parts.context)),
      platform_(std::move(parts.platform)),
      runtime_(std::make_unique<support::tasks::Runtime>(parts.runtime_options)),
      ui_([this] { platform_->wake(); }),
      setup_(std::move(parts.setup)),
      command_handler_(std::move(parts.command_handler)),
      schemes_(std::move(parts.schemes)),
      facilities_(std::move(parts.facilities)),
      state_(std::move(parts.state)),
      resource_dir_(std::move(parts.resource_dir)) {}

AppCore::~AppCore() {
  // ui_ is destroyed before runtime_ (reverse declaration order), so the runtime must stop
  // pointing at it first, or a late job could reach a dead executor.
  ui_.close();
  runtime_->set_ui_executor(nullptr);
  // Released by the last handle inside a task: the runtime cannot join the
  // thread it is running on, so it is left to the end of the process.
  if (runtime_->workers().owns_current_thread() || runtime_->blocking().owns_current_thread()) {
    (void)runtime_.release();
  }
}

// The first value of a type stays; a second manage of the same type fails and leaves it in place.
Status AppCore::manage(std::type_index type, std::string type_name, std::shared_ptr<void> value) {
  std::lock_guard lock(state_mutex_);
  if (state_.contains(type)) return support::fail("state for type `" + type_name + "` is already managed");
  state_.emplace(type, std::move(value));
  return support::ok();
}

// Null when no value of that type was ever managed.
std::shared_ptr<void> AppCore::state(std::type_index type) const {
  std::lock_guard lock(state_mutex_);
  auto found = state_.find(type);
  return found == state_.end() ? nullptr : found->second;
}

// Global scripts come first, then the web view's own, so its own scripts run after the global ones
// they may rely on.
std::vector<std::string> AppCore::scripts_for_new_webview(const std::vector<std::string>& own) const {
  std::vector<std::string> scripts = context_.global_scripts;
  scripts.insert(scripts.end(), own.begin(), own.end());
  return scripts;
}

// Each facility sees the options before the label is taken, so a facility's change reaches both
// the registry and the platform. If the platform fails, the label is given back, so it can be used
// again.
Result<Label> AppCore::create_window(const WindowConfig& config, std::vector<std::string> init_scripts) {
  WindowOptions options;
  options.label = config.label;
  options.url = platform_->app_page_url(config.url.value);
  options.title = config.title;
  options.width = config.width;
  options.height = config.height;
  options.x = config.x;
  options.y = config.y;
  options.maximized = config.maximized;
  options.visible = config.visible;
  options.focus = config.focus;
  options.decorations = config.decorations;
  options.resizable = config.resizable;
  options.init_scripts = scripts_for_new_webview(init_scripts);
  options.icon_png = context_.default_window_icon_png;

  // handle() uses shared_from_this, so the core must already be owned by a shared_ptr here.
  App app = handle();
  for (auto& facility : facilities_) facility->on_window_creating(app, options);

  TRY(registry_.add_window(options.label));
  if (auto created = platform_->create_window(options); !created) {
    registry_.remove_window(options.label);
    return support::fail(created.error());
  }
  // A failure to show the application bar does not undo the window; it is ignored.
  if (auto bar = app_menu()) (void)platform_->show_menu_bar(options.label, bar.get());
  return options.label;
}

// The label and its navigation filter are recorded before the platform adds the view, and removed
// again if the platform refuses; the platform's own status is returned.
Status AppCore::add_child_webview(const Label& window, WebviewConfig config, PhysicalPosition position,
                                  PhysicalSize size) {
  TRY(registry_.add_child_webview(window, config.label, config.navigation_filter));
  ChildWebviewOptions options{config.label, config.url,         position,
                              size,         config.auto_resize, scripts_for_new_webview(config.init_scripts)};
  if (auto added = platform_->add_child_webview(window, options); !added) {
    registry_.remove_webview(config.label);
    return added;
  }
  return support::ok();
}

// A window's main web view shares the window's label and can only go with the window, so that case
// is refused before the lookup.
Status AppCore::close_webview(const Label& webview) {
  if (registry_.has_window(webview)) return support::fail("the web view `" + webview + "` closes with its window");
  if (!registry_.has_webview(webview)) return support::fail("webview not found: " + webview);
  TRY(platform_->close_webview(webview));
  registry_.remove_webview(webview);
  return support::ok();
}

// A null bar means the window follows the application bar; the null is still recorded, so a later
// set_app_menu updates this window too.
Status AppCore::set_window_menu(const Label& window, std::shared_ptr<menu::BarModel> bar) {
  if (!registry_.has_window(window)) return support::fail("window not found: " + window);
  auto shown = bar ? bar : app_menu();
  // Recorded only once shown, so a refused bar is tried again next time.
  TRY(platform_->show_menu_bar(window, shown.get()));
  registry_.set_window_menu(window, std::move(bar));
  return support::ok();
}

// The new bar is stored before any window is updated. Only windows without a bar of their own are
// changed, and the first platform failure stops the loop, leaving later windows on the old bar.
Status AppCore::set_app_menu(std::shared_ptr<menu::BarModel> bar) {
  {
    std::lock_guard lock(menu_mutex_);
    app_menu_ = bar;
  }
  for (const auto& window : registry_.windows()) {
    if (!registry_.window_menu(window)) TRY(platform_->show_menu_bar(window, bar.get()));
  }
  return support::ok();
}

std::shared_ptr<menu::BarModel> AppCore::app_menu() const {
  std::lock_guard lock(menu_mutex_);
  return app_menu_;
}

void AppCore::set_menu_listener(std::function<void(const App&, const std::string&)> listener) {
  std::lock_guard lock(menu_mutex_);
  menu_listener_ = std::move(listener);
}

// Callable from any thread: the restart flag is atomic and the rest runs as a posted job. self
// keeps the core alive until the job runs. The exit follows the exit-requested event without
// checking prevented, and a second request after exiting has begun does nothing.
void AppCore::request_exit(std::optional<int> code, bool restart) {
  if (restart) restart_requested_ = true;
  auto self = shared_from_this();
  ui_.post([self, code] {
    if (self->exiting_) return;
    RunEvent requested = RunEvent::exit_requested(code);
    self->emit(requested);
    self->exit_now(code);
  });
}

// The executor is bound before the runtime gets it, so no job is taken before the UI thread is
// known. It is closed and detached once the platform loop returns.
RunOutcome AppCore::run(RunEventHandler handler) {
  run_handler_ = std::move(handler);
  ui_.bind_to_current_thread();
  runtime_->set_ui_executor(&ui_);
  platform_->run(*this);
  ui_.close();
  runtime_->set_ui_executor(nullptr);
  return outcome_;
}

// Facilities see the event first, and the same object goes on to the run handler, so any of them
// can mark it prevented.
void AppCore::emit(RunEvent& event) {
  App app = handle();
  for (auto& facility : facilities_) facility->on_event(app, event);
  if (run_handler_) run_handler_(app, event);
}

// Quits without the exit event or window clean-up; exit code 101 marks the fatal end, and exiting_
// makes the later platform events be ignored.
void AppCore::fatal(std::string message) {
  outcome_.fatal_message = std::move(message);
  outcome_.exit_code = 101;
  exiting_ = true;
  platform_->quit();
}

// Returns at once on a second call, so the exit event is emitted at most once. With no code the
// exit code is 0.
void AppCore::exit_now(std::optional<int> code) {
  if (exiting_) return;
  exiting_ = true;
  RunEvent exit = RunEvent::exit();
  emit(exit);
  // Clean-up: windows still open go without further events.
  for (const auto& window : registry_.windows()) {
    registry_.remove_window(window);
    (void)platform_->destroy_window(window);
  }
  outcome_.exit_code = code.value_or(0);
  outcome_.restart = restart_requested_;
  platform_->quit();
}

// Runs once. Configured windows with create set are made in order; the first failure ends the run
// as fatal, so later windows, the setup hook and the ready event never happen. An exception from
// the setup hook becomes a failed Status.
void AppCore::on_ready() {
  if (ready_) return;
  ready_ = true;
  App app = handle();
  for (const auto& config : context_.config.windows) {
    if (!config.create) continue;
    if (auto created = create_window(config, {}); !created) {
      fatal("Failed to setup app: " + created.error());
      return;
    }
  }
  if (setup_) {
    Status setup;
    try {
      setup = setup_(app);
    } catch (...) {
      setup = support::fail(support::tasks::failure_text(std::current_exception()));
    }
    if (!setup) {
      fatal("Failed to setup app: error encountered during setup hook: " + setup.error());
      return;
    }
  }
  RunEvent ready = RunEvent::ready();
  emit(ready);
}

// Runs the UI jobs queued by other threads, after the platform has been woken.
void AppCore::on_wake() { ui_.drain(); }

// Returns whether the close is refused: only when a handler prevented the event. Unknown windows
// and closes during exit are not refused.
bool AppCore::on_close_requested(const Label& window) {
  if (exiting_ || !registry_.has_window(window)) return false;
  RunEvent event = RunEvent::window(window, WindowEventKind::close_requested);
  emit(event);
  return event.prevented();
}

// The window leaves the registry before the event is emitted. exiting_ is checked again after the
// handlers, so no exit request follows once an exit has begun. When the last window goes and no
// handler prevents it, the program exits with 0.
void AppCore::on_window_destroyed(const Label& window) {
  if (exiting_) return;
  registry_.remove_window(window);
  RunEvent destroyed = RunEvent::window(window, WindowEventKind::destroyed);
  emit(destroyed);
  if (!registry_.windows().empty() || exiting_) return;
  RunEvent requested = RunEvent::exit_requested(std::nullopt);
  emit(requested);
  if (!requested.prevented()) exit_now(0);
}

void AppCore::on_focus_changed(const Label& window, bool focused) {
  if (exiting_) return;
  RunEvent event = RunEvent::window(window, WindowEventKind::focused, focused);
  emit(event);
}

void AppCore::on_window_changed(const Label& window) {
  if (exiting_) return;
  RunEvent event = RunEvent::window(window, WindowEventKind::other);
  emit(event);
}

// Web views without a filter may go anywhere; a URL that does not parse, or a filter that throws,
// blocks the navigation.
bool AppCore::on_navigation(const Label& webview, const std::string& url) {
  auto filter = registry_.navigation_filter(webview);
  if (!filter) return true;
  auto parsed = support::url::Url::parse(url);
  if (!parsed) return false;
  try {
    return filter(*parsed);
  } catch (...) {
    return false;
  }
}

// Stored in the registry, where has_loaded_page reads it without the UI thread.
void AppCore::on_page_loaded(const Label& webview, bool succeeded) { registry_.set_page_loaded(webview, succeeded); }

// The asset scheme is checked first, so a handler registered under that name is never called.
// Without embedded assets, and for unknown schemes, the answer is 404.
void AppCore::on_scheme_request(const std::string& scheme, const Label& webview, SchemeRequest request,
                                SchemeResponder responder) {
  if (scheme == asset_scheme) {
    if (context_.assets) {
      responder.respond(serve_asset(*context_.assets, request.uri));
    } else {
      responder.respond(status_only(404));
    }
    return;
  }
  auto found = schemes_.find(scheme);
  if (found == schemes_.end()) {
    responder.respond(status_only(404));
    return;
  }
  try {
    found->second(handle(), webview, std::move(request), std::move(responder));
  } catch (...) {
    // The responder copies held by the handler answer 500 when they go.
  }
}

// The responder moves into the invocation, and dispatch_invocation decides how it is answered.
void AppCore::on_invoke(const Label& webview, const std::string& page_url, std::string name, Payload payload,
                        InvokeResponder responder) {
  Invocation invocation{std::move(name), std::move(payload), webview, page_url, std::move(responder)};
  dispatch_invocation(*this, invocation);
}

// The listener is copied under the lock and called outside it, so it can call set_menu_listener or
// app_menu without deadlocking on the same mutex.
void AppCore::on_menu_item(const std::string& item_id) {
  std::function<void(const App&, const std::string&)> listener;
  {
    std::lock_guard lock(menu_mutex_);
    listener = menu_listener_;
  }
  if (!listener) return;
  try {
    listener(handle(), item_id);
  } catch (...) {
    // A failing listener must not take the loop down.
  }
}

// The exit code is 0, and exit_now runs whatever the handlers did with the event.
void AppCore::on_termination_requested() {
  if (exiting_) return;
  RunEvent requested = RunEvent::exit_requested(std::nullopt);
  emit(requested);
  exit_now(0);
}

}  // namespace framework
