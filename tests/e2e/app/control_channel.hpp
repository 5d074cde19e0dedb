#pragma once

// Test commands on the e2e program's standard input, one JSON object a line,
// each with an "id" and one command member:
//   {"eval": <script>, "webview": <label>}     evaluates the script in that web view
//   {"url": <label>}                           the web view's address
//   {"has_loaded_page": <label>}               whether the framework counts its page as loaded
//   {"title": <window>}, {"inner_size": <window>}, {"is_focused": <window>},
//   {"is_maximized": <window>}
//   {"webviews": <window>}                     the labels of the window's web views, sorted
//   {"close": <window>}                        as if the user asked
//   {"hide": <label>}, {"show": <label>}, {"focus": <label>}, {"close_webview": <label>}
//   {"add_child": {"window", "label", "url", "x", "y", "width", "height",
//                  "auto_resize", "refuse", "report_navigations"}}
//                                              a child web view whose navigation
//                                              filter refuses addresses containing "refuse";
//                                              with "report_navigations" true, the filter
//                                              prints each decision as it makes it:
//                                              {"navigation": {"webview", "url", "allowed"}}
//   {"menu_source": {"window", "webview"}}     makes the web view drive the
//                                              window's menu (project_menu::set_menu_source)
//   {"attach_project": ...}                    see project_webview_control.hpp
//   {"cloud_session": ...}                     see cloud_session_control.hpp
//   {"invoke": ...}                            a page's call, see page_invocation.hpp
//   {"exit": <code>}
// Each is answered on standard output: {"id", "ok": true, "value"} or
// {"id", "ok": false, "error"}. A command taken up before the loop ended is
// answered before the program ends: closing the last window, or "exit", ends
// the loop while its command is still being answered.

#include <condition_variable>
#include <mutex>
#include <optional>

#include "framework/app.hpp"
#include "support/json.hpp"

namespace e2e_app {

class ControlChannel {
 public:
  // Once the application is built: commands work from now on (those that
  // need the UI thread wait for the loop).
  void attach(const framework::App& app);
  // After the loop has ended: later commands fail. Returns once the
  // commands already taken up have been answered (those that need the UI
  // thread learn at once that the loop has ended).
  void detach();
  // Reads standard input on a thread of its own until it ends.
  void start_reading();

 private:
  support::Json run(const framework::App& app, const support::Json& command);
  // The application, the command counted as taken up until `answered`; none once detached.
  std::optional<framework::App> take_up();
  void answered();

  std::mutex mutex_;
  std::condition_variable all_answered_;
  std::optional<framework::App> app_;
  int unanswered_ = 0;
};

}  // namespace e2e_app
