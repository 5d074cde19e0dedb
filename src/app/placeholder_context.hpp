#pragma once

// What the program is built from until the real configuration lands: the
// product's name, version and identifier, the launcher window, a placeholder
// launcher page and the access list it needs.

#include <memory>

#include "framework/assets.hpp"
#include "framework/context.hpp"

namespace app {

inline constexpr const char* product_name = "vanto.app";
inline constexpr const char* product_version = "0.1.38";
inline constexpr const char* identifier = "app.vanto.local.prototype";
inline constexpr const char* launcher_label = "launcher";

framework::Context placeholder_context();

// The page files: "/index.html" and "/launcher.js".
std::shared_ptr<const framework::Assets> placeholder_assets();

// The page's script object, as a global script: window.__VANTO__ with
// invoke(name, args) and app.getName() / app.getVersion(), on the
// platform's transport window.__vantoIpc.
extern const char* const global_script_object;

}  // namespace app
