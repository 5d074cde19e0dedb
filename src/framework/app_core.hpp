/*
 * AppCore is the one object every App handle points to: context, platform, task runtime, UI
 * executor, window registry, facilities, managed state and menus. It is built from a Parts value
 * and must be owned by a shared_ptr, because handle and request_exit use shared_from_this. Most
 * methods run on the UI thread, and their fields are used without locks; managed state and menus
 * have their own mutexes, and the restart flag is atomic, since other threads reach them. The
 * platform reports its events through the PlatformEvents overrides, and run returns the outcome
 * once the loop ends.
 */
#pragma once

// The state behind every App handle, and the framework's side of the
// platform's events. Internal to the framework.

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/app.hpp"
#include "framework/builder.hpp"
#include "framework/context.hpp"
#include "framework/facility.hpp"
#include "framework/platform.hpp"
#include "framework/registry.hpp"
#include "framework/ui_executor.hpp"
#include "support/tasks/runtime.hpp"

namespace framework {

// The scheme of the embedded page files: "app://localhost/index.html".
inline constexpr const char* asset_scheme = "app";

class AppCore final : public PlatformEvents, public std::enable_shared_from_this<AppCore> {
 public:
  // Everything the core takes over at construction; each field moves into the member of the same
  // role.
  struct Parts {
    Context context;
    std::unique_ptr<Platform> platform;
    support::tasks::Runtime::Options runtime_options;
    SetupHook setup;
    CommandHandler command_handler;
    std::map<std::string, AppSchemeHandler> schemes;
    std::vector<std::unique_ptr<Facility>> facilities;
    // Values already managed at construction, so a later manage of one of these types is refused.
    std::map<std::type_index, std::shared_ptr<void>> state;
    // Empty when no folder was put in place; when present, the Result can itself hold an error.
    std::optional<Result<std::filesystem::path>> resource_dir;
  };

  explicit AppCore(Parts parts);
  ~AppCore() override;

  // Throws std::bad_weak_ptr when the core is not owned by a shared_ptr.
  App handle() { return App(shared_from_this()); }

  const Context& context() const { return context_; }
  Platform& platform() { return *platform_; }
  support::tasks::Runtime& runtime() { return *runtime_; }
  UiExecutor& ui() { return ui_; }
  Registry& registry() { return registry_; }
  const std::vector<std::unique_ptr<Facility>>& facilities() const { return facilities_; }
  const CommandHandler& command_handler() const { return command_handler_; }
  const std::map<std::string, AppSchemeHandler>& schemes() const { return schemes_; }
  // The folder a test put in place of the program's own; none otherwise.
  const std::optional<Result<std::filesystem::path>>& resource_dir_override() const { return resource_dir_; }

  Status manage(std::type_index type, std::string type_name, std::shared_ptr<void> value);
  std::shared_ptr<void> state(std::type_index type) const;

  // On the UI thread.
  Result<Label> create_window(const WindowConfig& config, std::vector<std::string> init_scripts);
  Status add_child_webview(const Label& window, WebviewConfig config, PhysicalPosition position, PhysicalSize size);
  Status close_webview(const Label& webview);
  Status set_window_menu(const Label& window, std::shared_ptr<menu::BarModel> bar);
  Status set_app_menu(std::shared_ptr<menu::BarModel> bar);
  std::shared_ptr<menu::BarModel> app_menu() const;
  void set_menu_listener(std::function<void(const App&, const std::string&)> listener);

  // From any thread.
  void request_exit(std::optional<int> code, bool restart);

  RunOutcome run(RunEventHandler handler);

  // PlatformEvents
  void on_ready() override;
  void on_wake() override;
  bool on_close_requested(const Label& window) override;
  void on_window_destroyed(const Label& window) override;
  void on_focus_changed(const Label& window, bool focused) override;
  void on_window_changed(const Label& window) override;
  bool on_navigation(const Label& webview, const std::string& url) override;
  void on_page_loaded(const Label& webview, bool succeeded) override;
  void on_scheme_request(const std::string& scheme, const Label& webview, SchemeRequest request,
                         SchemeResponder responder) override;
  void on_invoke(const Label& webview, const std::string& page_url, std::string name, Payload payload,
                 InvokeResponder responder) override;
  void on_menu_item(const std::string& item_id) override;
  // The exit that follows the last window's closing, which no handler can
  // prevent here: the system wants the program gone.
  void on_termination_requested() override;

 private:
  void emit(RunEvent& event);
  void fatal(std::string message);
  void exit_now(std::optional<int> code);
  std::vector<std::string> scripts_for_new_webview(const std::vector<std::string>& own) const;

  // The order matters: platform_ must come before ui_, whose wake callback uses it, and ui_ is
  // destroyed before runtime_, so the destructor detaches the runtime first.
  Context context_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<support::tasks::Runtime> runtime_;
  UiExecutor ui_;
  Registry registry_;
  SetupHook setup_;
  CommandHandler command_handler_;
  std::map<std::string, AppSchemeHandler> schemes_;
  std::vector<std::unique_ptr<Facility>> facilities_;

  // Mutable so the const state() can lock it.
  mutable std::mutex state_mutex_;
  std::map<std::type_index, std::shared_ptr<void>> state_;
  const std::optional<Result<std::filesystem::path>> resource_dir_;

  // Guards app_menu_ and menu_listener_ only; per-window bars live in the registry.
  mutable std::mutex menu_mutex_;
  std::shared_ptr<menu::BarModel> app_menu_;
  std::function<void(const App&, const std::string&)> menu_listener_;

  // UI thread only.
  RunEventHandler run_handler_;
  // Keeps on_ready's work to a single run.
  bool ready_ = false;
  // Set by exit_now and fatal; afterwards the window, close and termination events are dropped.
  bool exiting_ = false;
  // Filled by exit_now or fatal and returned by run.
  RunOutcome outcome_;
  // Atomic because request_exit may set it from any thread; exit_now reads it on the UI thread.
  std::atomic<bool> restart_requested_{false};
};

}  // namespace framework
