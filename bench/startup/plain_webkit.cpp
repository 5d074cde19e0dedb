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

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "configuration/embedded_assets.hpp"
#include "framework/asset_protocol.hpp"

namespace {

void serve(WebKitURISchemeRequest* request, gpointer assets) {
  const framework::SchemeResponse response =
      framework::serve_asset(*static_cast<const framework::Assets*>(assets), webkit_uri_scheme_request_get_uri(request));
  GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  const std::string type = response.headers.empty() ? "application/octet-stream" : response.headers.front().value;
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(response.body.size()), type.c_str());
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

constexpr std::string_view result_prefix = "RESULT ";

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer script) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::puts("READY");
  std::fflush(stdout);
  const auto* text = static_cast<const std::string*>(script);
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

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "plain");
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 760);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  static const std::string script = argc > 2 ? file_text(argv[2]) : std::string();
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), const_cast<std::string*>(&script));
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title_changed), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argc > 1 ? argv[1] : "app://localhost/index.html");
  gtk_main();
  g_object_unref(context);
  g_object_unref(manager);
  return 0;
}
