/*
 * Routes each page invocation to whatever answers it. It first decides whether the calling page is
 * served by the program, then checks the access list when the rule requires it. Plugin-named
 * commands go to the built-in "app" family or to the facility of the same name, and all other
 * commands go to the application's handler. Each path answers through the invocation's responder,
 * rejecting with a "not found" or "not allowed" text when nothing takes the command. An exception
 * thrown along the way also becomes a rejection.
 */
#include "framework/command_bridge.hpp"

#include <exception>

#include "framework/access_list.hpp"
#include "framework/app.hpp"
#include "framework/app_core.hpp"
#include "framework/plugin_command.hpp"
#include "support/tasks/failure_text.hpp"
#include "support/url/url.hpp"

namespace framework {

namespace {

std::string not_found_text(const std::string& name) { return "Command " + name + " not found"; }

// The asset scheme comes first, then every scheme the application registered; these are the only
// schemes a local page may use.
std::vector<std::string> local_schemes(const AppCore& core) {
  std::vector<std::string> schemes{asset_scheme};
  for (const auto& [scheme, handler] : core.schemes()) schemes.push_back(scheme);
  return schemes;
}

// Always returns true because every path answers the invocation. A name that split_plugin_name
// cannot split is rejected with the full name, while an unknown command inside a family is
// rejected with the command part only.
bool dispatch_plugin(AppCore& core, const std::string& name, Invocation& invocation) {
  const auto split = split_plugin_name(name);
  if (!split) {
    invocation.responder.reject(not_found_text(name));
    return true;
  }
  const std::string family(split->family);
  const std::string command(split->command);
  App app = core.handle();
  // The "app" family is tried before the facilities, so a facility also named "app" only sees the
  // commands handle_app_command does not know.
  if (family == "app" && handle_app_command(app, command, invocation)) return true;
  for (const auto& facility : core.facilities()) {
    if (facility->name() == family && facility->on_command(app, command, invocation)) return true;
  }
  invocation.responder.reject(not_found_text(command));
  return true;
}

}  // namespace

bool is_local_page(const std::string& page_url, const std::vector<std::string>& registered_schemes) {
  auto url = support::url::Url::parse(page_url);
  if (!url) return false;
  const auto host = url->host();
  if (!host || *host != "localhost") return false;
  for (const auto& scheme : registered_schemes) {
    if (url->scheme() == scheme) return true;
  }
  return false;
}

void dispatch_invocation(AppCore& core, Invocation& invocation) {
  const std::string name = invocation.name;
  try {
    const bool local = is_local_page(invocation.page_url, local_schemes(core));
    const bool plugin = is_plugin_name(name);
    const auto& list = core.context().access_list;
    // Plugin commands always go through the list. Application commands are checked only when the
    // list names app commands or the page is not local, so a local page calling an application
    // command passes unchecked unless app_commands_listed is set.
    const bool subject_to_list = plugin || list.app_commands_listed || !local;
    if (subject_to_list) {
      // A web view with no known window is checked with an empty window label.
      AccessRequest request{name, invocation.webview, core.registry().window_of(invocation.webview).value_or(""), local,
                            invocation.page_url};
      if (!is_allowed(list, request)) {
        invocation.responder.reject(not_allowed_text(name));
        return;
      }
    }
    if (plugin) {
      dispatch_plugin(core, name, invocation);
      return;
    }
    const auto& handler = core.command_handler();
    // A handler that returns false has left the invocation untouched, so the not-found rejection
    // below is its only answer.
    if (handler && handler(core.handle(), invocation)) return;
    invocation.responder.reject(not_found_text(name));
  } catch (...) {
    // If the invocation was already answered before the throw, this rejection changes nothing,
    // because the first answer wins.
    invocation.responder.reject(support::tasks::failure_text(std::current_exception()));
  }
}

// Returns true once it has resolved a known command. On false it has sent nothing, leaving the
// answer to the caller.
bool handle_app_command(const App& app, const std::string& command, Invocation& invocation) {
  const auto& responder = invocation.responder;
  if (command == "name") {
    responder.resolve(app.package_info().name);
  } else if (command == "version") {
    responder.resolve(app.package_info().version.text());
  } else if (command == "identifier") {
    responder.resolve(app.config().identifier);
  } else if (command == "framework_version") {
    responder.resolve(framework_version);
  } else if (command == "bundle_type") {
    responder.resolve(nullptr);  // not installed from a bundle the framework knows
  } else if (command == "supports_multiple_windows") {
    responder.resolve(true);
  } else {
    return false;
  }
  return true;
}

}  // namespace framework
