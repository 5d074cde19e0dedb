/*
 * Assembles the framework's start-up context from a Settings value and the embedded assets. The
 * context holds the single window, the update facility's JSON settings, the package description
 * and the access list. The settings' string views and spans are copied into owned strings and
 * vectors. generated_context simply applies context_from to the compiled settings.
 */
#include "configuration/generated_context.hpp"

#include <memory>

#include "configuration/access_grant.hpp"
#include "configuration/compiled_data.hpp"
#include "framework/semantic_version.hpp"

namespace configuration {

namespace {

framework::WindowConfig window_entry(const WindowSettings& window) {
  framework::WindowConfig entry;
  entry.label = std::string(window.label);
  entry.url = framework::PageUrl::app_page(std::string(window.url));
  entry.title = std::string(window.title);
  entry.width = window.width;
  entry.height = window.height;
  return entry;
}

// The facilities' settings by key; only the update facility has any.
support::Json plugin_settings(const UpdaterSettings& updater) {
  // Produces {"updater": {"endpoints": [...], "pubkey": ..., "requireSignedVersion": ...}}, with
  // the endpoints kept in their configured order.
  support::Json endpoints = support::Json::array();
  for (std::string_view endpoint : updater.endpoints) endpoints.push_back(std::string(endpoint));
  support::Json settings = support::Json::object();
  settings["updater"] = {
      {"endpoints", std::move(endpoints)},
      {"pubkey", std::string(updater.pubkey)},
      {"requireSignedVersion", updater.require_signed_version},
  };
  return settings;
}

}  // namespace

framework::Result<framework::Context> context_from(const Settings& settings, EmbeddedAssets assets) {
  framework::AppConfig config;
  config.product_name = std::string(settings.product_name);
  config.version = std::string(settings.version);
  config.identifier = std::string(settings.identifier);
  config.windows.push_back(window_entry(settings.window));
  config.plugins = plugin_settings(settings.updater);

  framework::Context context;
  context.config = std::move(config);
  context.assets = std::make_shared<const EmbeddedAssets>(std::move(assets));
  context.default_window_icon_png.assign(settings.default_window_icon_png.begin(),
                                         settings.default_window_icon_png.end());

  // This is the only step that can fail. On failure the context built so far is dropped, the
  // assets moved into it included.
  TRY_ASSIGN(auto version, framework::parse_semantic_version(settings.version));
  // Authors and description are left empty. Name and version come from the same settings as the
  // app config above.
  context.package = {
      .name = std::string(settings.product_name),
      .version = std::move(version),
      .authors = "",
      .description = "",
      .package_name = std::string(settings.package_name),
  };
  context.access_list = access_list_from(settings.access);
  context.global_scripts.assign(settings.global_scripts.begin(), settings.global_scripts.end());
  return context;
}

framework::Result<framework::Context> generated_context(EmbeddedAssets assets) {
  return context_from(compiled::settings, std::move(assets));
}

}  // namespace configuration
