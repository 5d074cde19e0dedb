/*
 * Delivers a page's command call on the UI thread through the core's invoke path, and prints the
 * call's later answer as a line of its own.
 */
#include "page_invocation.hpp"

#include <string>

#include "framework/app_core.hpp"
#include "output_lines.hpp"

namespace e2e_app {

using support::Json;

framework::Result<Json> invoke_as_page(const framework::App& app, const Json& call) {
  const std::string webview = call.at("webview").get<std::string>();
  const std::string page_url = call.at("page_url").get<std::string>();
  const std::string name = call.at("name").get<std::string>();
  Json arguments = call.value("args", Json::object());
  // The responder holds copies of the name and the label because it can answer after this function
  // has returned.
  framework::InvokeResponder responder(name, [name, webview](framework::InvokeAnswer answer) {
    print_json({{"invoked", name}, {"webview", webview}, {"ok", answer.ok}, {"value", answer.value}});
  });
  // If the UI thread cannot be reached, that failure is the command's error; otherwise the command
  // answers null.
  TRY(app.run_on_ui(
      [&] { app.core().on_invoke(webview, page_url, name, std::move(arguments), std::move(responder)); }));
  return Json(nullptr);
}

}  // namespace e2e_app
