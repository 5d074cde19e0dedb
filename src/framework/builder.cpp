/*
 * Collects the application's parts into one AppCore::Parts held behind a pointer, each chained
 * call filling or replacing one piece. build registers the asset scheme and every added scheme
 * with the platform, moves the context and platform in, creates a shared AppCore from the parts
 * and then runs each facility's setup in the order the facilities were added. run hands the
 * calling thread to that core's loop.
 */
#include "framework/builder.hpp"

#include "framework/app_core.hpp"

namespace framework {

struct Builder::Parts {
  AppCore::Parts core;
};

Builder::Builder() : parts_(std::make_unique<Parts>()) {}
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;
Builder::~Builder() = default;

// A second call replaces the hook, so only the last one set is kept; invoke_handler behaves the
// same way.
Builder& Builder::setup(SetupHook hook) {
  parts_->core.setup = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  parts_->core.command_handler = std::move(handler);
  return *this;
}

// The map keeps one entry per scheme name, so registering a name again replaces its handler.
Builder& Builder::register_scheme(std::string scheme, AppSchemeHandler handler) {
  parts_->core.schemes[std::move(scheme)] = std::move(handler);
  return *this;
}

Builder& Builder::facility(std::unique_ptr<Facility> facility) {
  parts_->core.facilities.push_back(std::move(facility));
  return *this;
}

Builder& Builder::resource_dir_for_tests(Result<std::filesystem::path> folder) {
  parts_->core.resource_dir = std::move(folder);
  return *this;
}

Builder& Builder::runtime_options(support::tasks::Runtime::Options options) {
  parts_->core.runtime_options = options;
  return *this;
}

// The first value of each type stays: managing two shared_ptr<Config> values fails on the second
// one and keeps the first.
Status Builder::manage_erased(std::type_index type, std::string type_name, std::shared_ptr<void> value) {
  auto& state = parts_->core.state;
  if (state.contains(type)) return support::fail("state for type `" + type_name + "` is already managed");
  state.emplace(type, std::move(value));
  return support::ok();
}

Result<App> Builder::build(Context context, std::unique_ptr<Platform> platform) {
  if (!platform) return support::fail("no platform to run on");
  // Every scheme is registered before anything is moved out of the builder, so a platform refusal
  // ends the build with the parts still in place.
  TRY(platform->register_scheme(asset_scheme));
  for (const auto& [scheme, handler] : parts_->core.schemes) TRY(platform->register_scheme(scheme));
  parts_->core.context = std::move(context);
  parts_->core.platform = std::move(platform);
  auto core = std::make_shared<AppCore>(std::move(parts_->core));
  // Fresh empty parts replace the moved-from ones, so the builder stays usable afterwards with no
  // hooks, schemes or state.
  parts_ = std::make_unique<Parts>();
  App app = core->handle();
  // Facilities are set up only after the core exists, because setup takes an App handle. The first
  // failing setup returns its error, and the facilities after it are not set up.
  for (const auto& facility : core->facilities()) TRY(facility->setup(app));
  return app;
}

RunOutcome run(const App& app, RunEventHandler handler) { return app.core().run(std::move(handler)); }

}  // namespace framework
