/*
 * Puts together the launcher's context by hand: the product fields, one 1100 by 760 launcher
 * window on the app page index.html, two page files held in memory, a global script, and an access
 * list. The page's script calls plugin:app|name and plugin:app|version through window.__VANTO__.
 * Only those two commands are allowed, and only from web views labelled "launcher" or starting
 * with "launcher-".
 */
#include "app/placeholder_context.hpp"

#include "app/memory_assets.hpp"

namespace app {

namespace {

// The page loads launcher.js from the same assets. The product and version elements are the ids
// that script fills in.
constexpr const char* index_html = R"html(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>vanto.app</title>
<style>
  html, body { height: 100%; margin: 0; }
  body { display: flex; flex-direction: column; align-items: center; justify-content: center;
         font-family: "DejaVu Sans", sans-serif; background: #f4f2ee; color: #26241f; }
  h1 { font-size: 40px; font-weight: 600; margin: 0 0 8px; }
  p { font-size: 16px; margin: 0; color: #6b665c; }
</style>
</head>
<body>
<h1 id="product">vanto.app</h1>
<p id="version">&nbsp;</p>
<script src="launcher.js"></script>
</body>
</html>
)html";

// Asks for the name and the version together. If either call is refused, the error's text shows in
// the version line and the title stays as written in the page.
constexpr const char* launcher_js = R"js('use strict';
(async () => {
  const version = document.getElementById('version');
  try {
    const [name, number] = await Promise.all([window.__VANTO__.app.getName(), window.__VANTO__.app.getVersion()]);
    document.getElementById('product').textContent = name;
    version.textContent = 'Version ' + number;
  } catch (error) {
    version.textContent = String(error);
  }
})();
)js";

// The context is local with no further data. No window patterns are given, so matching rests on
// the web view label patterns.
framework::AccessEntry local_launcher_entry() {
  return {.context = {framework::AccessContext::Kind::local, {}},
          .window_patterns = {},
          .webview_patterns = {launcher_label, std::string(launcher_label) + "-*"}};
}

}  // namespace

// The object is frozen and defined on window as non-writable and non-configurable, so page code
// cannot replace __VANTO__ or its app methods after this runs.
const char* const global_script_object = R"js((() => {
  'use strict';
  const invoke = (name, args) => window.__vantoIpc.invoke(name, args);
  const app = Object.freeze({
    getName: () => invoke('plugin:app|name'),
    getVersion: () => invoke('plugin:app|version'),
  });
  Object.defineProperty(window, '__VANTO__', {
    value: Object.freeze({ invoke, app }), enumerable: false, configurable: false, writable: false,
  });
})();
)js";

std::shared_ptr<const framework::Assets> placeholder_assets() {
  return std::make_shared<MemoryAssets>(
      std::map<std::string, std::string>{{"/index.html", index_html}, {"/launcher.js", launcher_js}});
}

framework::Context placeholder_context() {
  framework::Context context;
  context.config.product_name = product_name;
  context.config.version = product_version;
  context.config.identifier = identifier;
  framework::WindowConfig launcher;
  launcher.label = launcher_label;
  launcher.url = framework::PageUrl::app_page("index.html");
  launcher.title = product_name;
  launcher.width = 1100;
  launcher.height = 760;
  context.config.windows.push_back(launcher);
  context.package.name = product_name;
  // These numbers are the same as the product_version text "0.1.38".
  context.package.version = {.major = 0, .minor = 1, .patch = 38, .pre_release = {}, .build = {}};
  // These two keys are the command names the global script sends, so renaming either one on only
  // one side makes that call refused.
  context.access_list.allowed["plugin:app|name"] = {local_launcher_entry()};
  context.access_list.allowed["plugin:app|version"] = {local_launcher_entry()};
  context.assets = placeholder_assets();
  context.global_scripts = {global_script_object};
  return context;
}

}  // namespace app
