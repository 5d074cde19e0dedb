// The baseline of the start-up benchmark: the least a WebKitGTK program does
// to show the launcher page. One window, one web view, the page files
// compiled into the shell (ui/) from an "app" scheme, web view data in the
// same per-user folder layout. Prints "READY" when the page has finished
// loading. The page finds no shell here and says so; it loads all the same.
//
// plain_webkit <address> <script file>: loads that address instead and, once
// it has loaded, runs the script in the page; each title the page then takes
// that starts with "RESULT " is printed without that prefix. The editor relay
// benchmark measures a page loaded straight from a runtime this way.
//
// Pages may call the script message handler "echo" (a handler with reply,
// as the shell's own bridge is one), which answers with the value it was
// sent: the bare round trip the command benchmark compares the shell's with.
//
// Standard input takes control commands, one JSON object a line, each with an
// "id", answered on standard output with {"id", "ok": true, "value"} or
// {"id", "ok": false, "error"}:
//   {"eval": <body>}   runs the body of an async function in the page; the
//                      value it returns
//   {"load": <url>}    loads the address; answered (null) once it has loaded
//   {"load_in_new_view": <url>}  the same in a new web view that takes the
//                      old one's place in the window
//   {"open_window": <url>}  a new window of the same size with a web view
//                      loading the address; answered once it has loaded
//   {"add_view": {"window": <n>, "url": <url>}}  in window n (0 the first,
//                      then in the order opened), hides the web views and
//                      lays a new one over them, as the shell lays a
//                      project's page over its launcher; answered once loaded

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configuration/embedded_assets.hpp"
#include "framework/asset_protocol.hpp"
#include "support/json.hpp"

namespace {

void serve(WebKitURISchemeRequest* request, gpointer assets) {
  const framework::SchemeResponse response = framework::serve_asset(*static_cast<const framework::Assets*>(assets),
                                                                    webkit_uri_scheme_request_get_uri(request));
  GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  const std::string type = response.headers.empty() ? "application/octet-stream" : response.headers.front().value;
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(response.body.size()), type.c_str());
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

constexpr std::string_view result_prefix = "RESULT ";

void print_line(const support::Json& line) {
  std::puts(line.dump().c_str());
  std::fflush(stdout);
}

void answer(const support::Json& id, support::Result<support::Json> outcome) {
  if (outcome) {
    print_line({{"id", id}, {"ok", true}, {"value", *outcome}});
  } else {
    print_line({{"id", id}, {"ok", false}, {"error", outcome.error()}});
  }
}

// The control command waiting for the page it asked for to load; one at a time.
struct PendingLoad {
  std::optional<support::Json> id;
};

gboolean on_echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}

void on_evaluated(GObject* view, GAsyncResult* result, gpointer id_text) {
  const std::unique_ptr<std::string> id(static_cast<std::string*>(id_text));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const support::Json request_id = support::parse_json(*id).value_or(support::Json());
  if (value == nullptr) {
    answer(request_id, support::fail(error != nullptr ? error->message : "the script failed"));
    if (error != nullptr) g_error_free(error);
    return;
  }
  char* json = jsc_value_to_json(value, 0);
  auto parsed = json != nullptr ? support::parse_json(json) : support::Result<support::Json>(support::Json());
  g_free(json);
  g_object_unref(value);
  answer(request_id, std::move(parsed));
}

struct LoadWatch {
  const std::string* script;
  PendingLoad* pending_load;
};

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer);

constexpr int window_width = 1100;
constexpr int window_height = 760;

struct Control {
  std::vector<GtkOverlay*> windows;  // each window's one child
  WebKitWebContext* context;
  WebKitUserContentManager* content;
  LoadWatch* watch;
  WebKitWebView* view;
  PendingLoad* pending_load;
};

WebKitWebView* new_view(const Control& control, GtkOverlay* window, bool over) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", control.context,
                                            "user-content-manager", control.content, nullptr));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), control.watch);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title_changed), nullptr);
  if (over) {
    gtk_overlay_add_overlay(window, GTK_WIDGET(view));
  } else {
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  }
  gtk_widget_show(GTK_WIDGET(view));
  return view;
}

GtkOverlay* new_window() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "plain");
  gtk_window_set_default_size(GTK_WINDOW(window), window_width, window_height);
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(window), overlay);
  gtk_widget_show_all(window);
  return GTK_OVERLAY(overlay);
}

void hide_views(GtkOverlay* window) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(window));
  for (GList* child = children; child != nullptr; child = child->next) gtk_widget_hide(GTK_WIDGET(child->data));
  g_list_free(children);
}

gboolean on_control_line(GIOChannel* channel, GIOCondition, gpointer data) {
  auto* control = static_cast<Control*>(data);
  gchar* text = nullptr;
  gsize length = 0;
  if (g_io_channel_read_line(channel, &text, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) return FALSE;
  const std::string line(text, length);
  g_free(text);
  auto command = support::parse_json(line);
  if (!command || !command->is_object()) return TRUE;
  const support::Json id = command->value("id", support::Json());
  if (command->contains("eval") && (*command)["eval"].is_string()) {
    const std::string body = (*command)["eval"].get<std::string>();
    webkit_web_view_call_async_javascript_function(control->view, body.c_str(), static_cast<gssize>(body.size()),
                                                   nullptr, nullptr, nullptr, nullptr, on_evaluated,
                                                   new std::string(id.dump()));
  } else if (command->contains("load") && (*command)["load"].is_string()) {
    control->pending_load->id = id;
    webkit_web_view_load_uri(control->view, (*command)["load"].get<std::string>().c_str());
  } else if (command->contains("load_in_new_view") && (*command)["load_in_new_view"].is_string()) {
    gtk_widget_destroy(GTK_WIDGET(control->view));
    control->view = new_view(*control, control->windows.front(), false);
    control->pending_load->id = id;
    webkit_web_view_load_uri(control->view, (*command)["load_in_new_view"].get<std::string>().c_str());
  } else if (command->contains("open_window") && (*command)["open_window"].is_string()) {
    control->windows.push_back(new_window());
    WebKitWebView* view = new_view(*control, control->windows.back(), false);
    control->pending_load->id = id;
    webkit_web_view_load_uri(view, (*command)["open_window"].get<std::string>().c_str());
  } else if (command->contains("add_view") && (*command)["add_view"].is_object()) {
    const support::Json& add = (*command)["add_view"];
    const auto number = add.value("window", std::size_t{0});
    if (number >= control->windows.size() || !add.contains("url") || !add["url"].is_string()) {
      answer(id, support::fail("no such window, or no url"));
      return TRUE;
    }
    hide_views(control->windows[number]);
    WebKitWebView* view = new_view(*control, control->windows[number], true);
    control->pending_load->id = id;
    webkit_web_view_load_uri(view, add["url"].get<std::string>().c_str());
  } else {
    answer(id, support::fail("unknown command"));
  }
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const auto* watch = static_cast<const LoadWatch*>(data);
  std::puts("READY");
  std::fflush(stdout);
  if (watch->pending_load->id) {
    answer(*watch->pending_load->id, support::Json());
    watch->pending_load->id.reset();
  }
  const std::string* text = watch->script;
  if (text != nullptr && !text->empty()) {
    webkit_web_view_evaluate_javascript(view, text->c_str(), static_cast<gssize>(text->size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
}

void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer) {
  const char* title = webkit_web_view_get_title(view);
  if (title == nullptr || !std::string_view(title).starts_with(result_prefix)) return;
  std::puts(title + result_prefix.size());
  std::fflush(stdout);
}

std::string file_text(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const std::shared_ptr<const framework::Assets> assets =
      std::make_shared<const configuration::EmbeddedAssets>(configuration::EmbeddedAssets::compiled());
  const char* data_home = std::getenv("XDG_DATA_HOME");
  const std::string data = std::string(data_home != nullptr ? data_home : "/tmp") + "/plain_webkit";
  const std::string cache = data + "/cache";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  webkit_web_context_register_uri_scheme(context, "app", serve, const_cast<framework::Assets*>(assets.get()), nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(on_echo), nullptr);
  const std::string script = argc > 2 ? file_text(argv[2]) : std::string();
  PendingLoad pending_load;
  LoadWatch watch{&script, &pending_load};
  Control control{{new_window()}, context, content, &watch, nullptr, &pending_load};
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(control.windows.front()));
  control.view = new_view(control, control.windows.front(), false);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_control_line, &control);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(control.view, argc > 1 ? argv[1] : "app://localhost/index.html");
  gtk_main();
  g_io_channel_unref(input);
  g_object_unref(content);
  g_object_unref(context);
  g_object_unref(manager);
  return 0;
}
