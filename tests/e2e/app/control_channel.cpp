/*
 * Reads JSON commands, one per line, from standard input on a detached thread, runs each against
 * the attached application and prints one JSON reply per command. attach, detach, take_up and
 * answered share a mutex-guarded handle and a count of commands in progress. So detach stops new
 * commands from taking up the application, then waits until every taken-up command has been
 * answered. run tries the command's keys in a fixed order and turns each helper's result into an
 * ok reply with a value or a failed reply with an error.
 */
#include "control_channel.hpp"

#include <algorithm>
#include <iostream>
#include <string>
#include <thread>

#include "cloud_session_control.hpp"
#include "output_lines.hpp"
#include "page_invocation.hpp"
#include "project_menu/window_menu.hpp"
#include "project_webview_control.hpp"

namespace e2e_app {

using framework::App;
using support::Json;

namespace {

// The as_json overloads bring a Status, a Result<Json> or any other result to one Result<Json>,
// and a successful Status becomes null.
framework::Result<Json> as_json(framework::Status status) {
  if (!status) return support::fail(status.error());
  return Json(nullptr);
}

// As the exact non-template match, this lets a Result<Json> pass through unchanged.
framework::Result<Json> as_json(framework::Result<Json> result) { return result; }

template <class T>
framework::Result<Json> as_json(framework::Result<T> result) {
  if (!result) return support::fail(result.error());
  return Json(*result);
}

// get<std::string> throws on a label that is not a string, and run turns that into a
// malformed-command reply.
framework::Result<framework::Window> window(const App& app, const Json& label) {
  auto found = app.window(label.get<std::string>());
  if (!found) return support::fail("no window " + label.get<std::string>());
  return *found;
}

framework::Result<framework::Webview> webview(const App& app, const Json& label) {
  auto found = app.webview(label.get<std::string>());
  if (!found) return support::fail("no web view " + label.get<std::string>());
  return *found;
}

template <class F>
framework::Result<Json> on_window(const App& app, const Json& label, F operation) {
  TRY_ASSIGN(auto found, window(app, label));
  return as_json(operation(found));
}

template <class F>
framework::Result<Json> on_webview(const App& app, const Json& label, F operation) {
  TRY_ASSIGN(auto found, webview(app, label));
  return as_json(operation(found));
}

framework::Result<Json> add_child(const App& app, const Json& options) {
  TRY_ASSIGN(auto parent, window(app, options.at("window")));
  framework::WebviewConfig config;
  config.label = options.at("label").get<std::string>();
  config.url = options.at("url").get<std::string>();
  // Missing options fall back to defaults: no auto-resize, no refusal, no reports, position 0,0
  // and a 100 by 100 size.
  config.auto_resize = options.value("auto_resize", false);
  const std::string refuse = options.value("refuse", std::string());
  const bool report = options.value("report_navigations", false);
  // A filter is set only when it can refuse or report, and otherwise none is set.
  if (!refuse.empty() || report) {
    // The decision is printed before the engine acts on it: what follows it
    // in the page happens after the program was asked.
    config.navigation_filter = [refuse, report, label = config.label](const support::url::Url& url) {
      // A navigation is refused when its address contains the refuse text. With refuse "blocked",
      // an address ending in /blocked.html is refused and any other is allowed.
      const bool allowed = refuse.empty() || url.href().find(refuse) == std::string::npos;
      if (report) print_json({{"navigation", {{"webview", label}, {"url", url.href()}, {"allowed", allowed}}}});
      return allowed;
    };
  }
  framework::PhysicalPosition position{options.value("x", 0), options.value("y", 0)};
  framework::PhysicalSize size{options.value("width", 100u), options.value("height", 100u)};
  TRY(parent.add_child(std::move(config), position, size));
  return Json(nullptr);
}

}  // namespace

void ControlChannel::attach(const App& app) {
  std::lock_guard lock(mutex_);
  app_ = app;
}

// The handle is cleared first, so no later take_up succeeds. The wait releases the mutex, which
// lets the reader thread call answered().
void ControlChannel::detach() {
  std::unique_lock lock(mutex_);
  app_.reset();
  all_answered_.wait(lock, [this] { return unanswered_ == 0; });
}

std::optional<App> ControlChannel::take_up() {
  std::lock_guard lock(mutex_);
  // The count grows only when an application is attached, and each such take_up must be matched by
  // one answered().
  if (app_) ++unanswered_;
  return app_;
}

void ControlChannel::answered() {
  std::lock_guard lock(mutex_);
  --unanswered_;
  all_answered_.notify_all();
}

void ControlChannel::start_reading() {
  // The detached thread uses this until standard input ends, so the channel must outlive it.
  std::thread([this] {
    std::string line;
    while (std::getline(std::cin, line)) {
      // Blank lines get no reply.
      if (line.empty()) continue;
      auto command = support::parse_json(line);
      // A line that is not a JSON object gets an error reply without an id.
      if (!command || !command->is_object()) {
        print_json({{"ok", false}, {"error", "not a command: " + line}});
        continue;
      }
      // This stays the reply when no application is attached.
      Json reply = {{"ok", false}, {"error", "the application is not running"}};
      bool taken_up = false;
      // The handle goes before the answer: once every command is answered,
      // main lets the application go.
      if (auto app = take_up()) {
        taken_up = true;
        reply = run(*app, *command);
      }
      // The command's id is echoed, or null when it has none.
      reply["id"] = command->value("id", Json(nullptr));
      print_json(reply);
      if (taken_up) answered();
    }
  }).detach();
}

Json ControlChannel::run(const App& app, const Json& command) {
  // This remains the result when no known key is present.
  framework::Result<Json> result = support::fail("unknown command");
  try {
    using framework::Webview;
    using framework::Window;
    // The first matching key in this order wins, so a command holding both eval and url runs as
    // eval.
    if (command.contains("eval")) {
      const std::string script = command.at("eval").get<std::string>();
      result = on_webview(app, command.at("webview"), [&](const Webview& view) { return view.eval(script); });
    } else if (command.contains("url")) {
      // Here and in the lookups below, the key's value names the web view or window.
      result = on_webview(app, command.at("url"), [](const Webview& view) { return view.url(); });
    } else if (command.contains("has_loaded_page")) {
      result = on_webview(app, command.at("has_loaded_page"),
                          [](const Webview& view) -> framework::Result<Json> { return Json(view.has_loaded_page()); });
    } else if (command.contains("title")) {
      result = on_window(app, command.at("title"), [](const Window& found) { return found.title(); });
    } else if (command.contains("inner_size")) {
      result = on_window(app, command.at("inner_size"), [](const Window& found) -> framework::Result<Json> {
        TRY_ASSIGN(auto size, found.inner_size());
        return Json{{"width", size.width}, {"height", size.height}};
      });
    } else if (command.contains("is_focused")) {
      result = on_window(app, command.at("is_focused"), [](const Window& found) { return found.is_focused(); });
    } else if (command.contains("close")) {
      result = on_window(app, command.at("close"), [](const Window& found) { return found.close(); });
    } else if (command.contains("hide")) {
      result = on_webview(app, command.at("hide"), [](const Webview& view) { return view.hide(); });
    } else if (command.contains("show")) {
      result = on_webview(app, command.at("show"), [](const Webview& view) { return view.show(); });
    } else if (command.contains("focus")) {
      result = on_webview(app, command.at("focus"), [](const Webview& view) { return view.set_focus(); });
    } else if (command.contains("close_webview")) {
      result = on_webview(app, command.at("close_webview"), [](const Webview& view) { return view.close(); });
    } else if (command.contains("add_child")) {
      result = add_child(app, command.at("add_child"));
    } else if (command.contains("webviews")) {
      result = on_window(app, command.at("webviews"), [](const Window& found) -> framework::Result<Json> {
        Json labels = Json::array();
        for (const auto& view : found.webviews()) labels.push_back(view.label());
        // Sorted so the reply does not depend on the order in which the window lists its web
        // views.
        std::sort(labels.begin(), labels.end());
        return labels;
      });
    } else if (command.contains("is_maximized")) {
      result = on_window(app, command.at("is_maximized"), [](const Window& found) { return found.is_maximized(); });
    } else if (command.contains("menu_source")) {
      const Json& source = command.at("menu_source");
      project_menu::set_menu_source(app, source.at("window").get<std::string>(),
                                    source.at("webview").get<std::string>());
      result = Json(nullptr);
    } else if (command.contains("invoke")) {
      result = invoke_as_page(app, command.at("invoke"));
    } else if (command.contains("cloud_session")) {
      result = put_cloud_session(app, command.at("cloud_session"));
    } else if (command.contains("attach_project")) {
      result = attach_project(app, command.at("attach_project"));
    } else if (command.contains("exit")) {
      // exit gives no result, so the reply value is null.
      app.exit(command.at("exit").get<int>());
      result = Json(nullptr);
    }
  } catch (const Json::exception& error) {
    result = support::fail(std::string("malformed command: ") + error.what());
  }
  if (!result) return {{"ok", false}, {"error", result.error()}};
  return {{"ok", true}, {"value", *result}};
}

}  // namespace e2e_app
