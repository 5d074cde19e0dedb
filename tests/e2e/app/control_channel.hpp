#pragma once

// Test commands on the e2e program's standard input, one JSON object a line,
// each with an "id" and one command member:
//   {"eval": <script>, "webview": <label>}     evaluates the script in that web view
//   {"url": <label>}                           the web view's address
//   {"title": <window>}, {"inner_size": <window>}, {"is_focused": <window>}
//   {"close": <window>}                        as if the user asked
//   {"hide": <label>}, {"show": <label>}, {"focus": <label>}, {"close_webview": <label>}
//   {"add_child": {"window", "label", "url", "x", "y", "width", "height",
//                  "auto_resize", "refuse"}}   a child web view whose navigation
//                                              filter refuses addresses containing "refuse"
//   {"set_checked": {"item", "checked"}}, {"set_enabled": {"item", "enabled"}}
//                                              the test menu's items (--menu)
//   {"exit": <code>}
// Each is answered on standard output: {"id", "ok": true, "value"} or
// {"id", "ok": false, "error"}.

#include <memory>
#include <mutex>
#include <optional>

#include "framework/app.hpp"
#include "support/json.hpp"

namespace e2e_app {

class ControlChannel {
 public:
  // From the setup hook: commands work from now on.
  void attach(const framework::App& app, std::shared_ptr<framework::menu::BarModel> menu);
  // After the loop has ended: later commands fail.
  void detach();
  // Reads standard input on a thread of its own until it ends.
  void start_reading();

 private:
  support::Json run(const support::Json& command);
  std::optional<framework::App> app();

  std::mutex mutex_;
  std::optional<framework::App> app_;
  std::shared_ptr<framework::menu::BarModel> menu_;
};

}  // namespace e2e_app
