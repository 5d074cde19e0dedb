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

// A page is local when the program serves it itself: its address is
// "<scheme>://localhost/..." for the framework's asset scheme ("app") or one of
// the registered schemes. Addresses in the "http://<scheme>.localhost" form are
// not: the platform never serves them, while the web engine sends any
// "*.localhost" host to the loopback address, where any local program could
// answer.
bool is_local_page(const std::string& page_url, const std::vector<std::string>& registered_schemes);

void dispatch_invocation(AppCore& core, Invocation& invocation);

// The built-in "app" family: name, version, identifier, framework_version,
// bundle_type and supports_multiple_windows. False for any other command.
bool handle_app_command(const App& app, const std::string& command, Invocation& invocation);

inline constexpr const char* framework_version = "1.0.0";

}  // namespace framework
