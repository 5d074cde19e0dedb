#pragma once

// Puts an application together before its loop runs: the setup hook, the
// command handler, schemes, facilities and shared state.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "framework/app.hpp"
#include "framework/context.hpp"
#include "framework/facility.hpp"
#include "framework/invocation.hpp"
#include "framework/platform.hpp"
#include "framework/result.hpp"
#include "framework/run_event.hpp"
#include "framework/scheme.hpp"
#include "support/tasks/runtime.hpp"

namespace framework {

using SetupHook = std::function<Status(const App&)>;
// Takes an invocation of an application command and answers it (now or
// later, through its responder), returning true; or returns false without
// touching it when it does not know the name.
using CommandHandler = std::function<bool(const App&, Invocation&)>;
using AppSchemeHandler = std::function<void(const App&, const Label& webview, SchemeRequest, SchemeResponder)>;
using RunEventHandler = std::function<void(const App&, RunEvent&)>;

// How a run ended.
struct RunOutcome {
  int exit_code = 0;
  bool restart = false;       // start the program again with the same arguments
  std::string fatal_message;  // non-empty: a fatal error ended the run (exit code 101)
};

class Builder {
 public:
  Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;
  ~Builder();

  Builder& setup(SetupHook hook);
  Builder& invoke_handler(CommandHandler handler);
  Builder& register_scheme(std::string scheme, AppSchemeHandler handler);
  Builder& facility(std::unique_ptr<Facility> facility);
  Builder& runtime_options(support::tasks::Runtime::Options options);
  // For tests only: App::resource_dir answers this folder instead of the
  // program's own, so a test can lay out the resources the shell reads
  // beside it without copying the program under test, or see the answer
  // when the folder cannot be found.
  Builder& resource_dir_for_tests(Result<std::filesystem::path> folder);

  // Shared state, one value per type; a second value of a type is refused
  // with a text that names the type.
  template <class T>
  Status manage(std::shared_ptr<T> value) {
    return manage_erased(typeid(T), detail::demangled_type_name(typeid(T)), std::move(value));
  }

  Result<App> build(Context context, std::unique_ptr<Platform> platform);

 private:
  Status manage_erased(std::type_index type, std::string type_name, std::shared_ptr<void> value);

  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Runs the loop on the calling thread, which becomes the UI thread, until the
// application exits.
RunOutcome run(const App& app, RunEventHandler handler);

}  // namespace framework
