#pragma once

// From a page's invocation to its handler: the local-page rule, the access
// check, then the built-in command families or the application's handler.
// Every invocation is answered exactly once.

#include <string>
#include <vector>

#include "framework/invocation.hpp"

namespace framework {

class AppCore;
class App;

// A page is local when its address is the framework's own asset address
// ("app://localhost", or the "http://app.localhost" form) or belongs to one of
// the registered schemes ("<scheme>://localhost", or any address whose host
// is "<scheme>.localhost").
bool is_local_page(const std::string& page_url, const std::vector<std::string>& registered_schemes);

void dispatch_invocation(AppCore& core, Invocation& invocation);

// The built-in "app" family: name, version, identifier, framework_version,
// bundle_type and supports_multiple_windows. False for any other command.
bool handle_app_command(const App& app, const std::string& command, Invocation& invocation);

inline constexpr const char* framework_version = "1.0.0";

}  // namespace framework
