#include "platform/gtk/webviews.hpp"

#include "platform/gtk/core.hpp"
#include "platform/gtk/ipc_message.hpp"
#include "platform/gtk/navigation_policy.hpp"
#include "platform/gtk/page_scripts.hpp"
#include "platform/gtk/script_bridge.hpp"
#include "platform/gtk/webview_label.hpp"

namespace platform::gtk {

namespace {

void add_script(WebKitUserContentManager* content, const std::string& source, WebKitUserContentInjectedFrames frames) {
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

constexpr int max_crash_reloads = 3;

// A page whose process died shows nothing and hears nothing: it is loaded
// again, a few times, and then left blank so that a page that always crashes
// does not spin. Until a reload has finished it is no loaded page (the load
// it came from finished long ago): whoever would ask the page something,
// such as the shell on a window's close request, must not wait for an answer
// from it. The shell keeps no log, so nothing is written about it.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& host = *static_cast<WebviewHost*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  if (host.core.events != nullptr) host.core.events->on_page_loaded(host.label, false);
  if (host.crash_reloads++ < max_crash_reloads) webkit_web_view_reload(view);
}

// Whether the page now shown came with a success status. A custom scheme's
// error status is a loaded page, not a failed load; a load that failed, or
// was cancelled before it committed, leaves the page it would have replaced
// (none at first), whose status counts.
bool shows_successful_page(WebKitWebView* view) {
  WebKitWebResource* page = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response = page != nullptr ? webkit_web_resource_get_response(page) : nullptr;
  if (response == nullptr) return false;
  const guint status = webkit_uri_response_get_status_code(response);
  return status >= 200 && status < 300;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& host = *static_cast<WebviewHost*>(data);
  if (event != WEBKIT_LOAD_FINISHED || host.core.events == nullptr) return;
  host.core.events->on_page_loaded(host.label, shows_successful_page(view));
}

}  // namespace

std::unique_ptr<WebviewHost> make_webview(Core& core, const framework::Label& label,
                                          const std::vector<std::string>& init_scripts) {
  auto host = std::make_unique<WebviewHost>(core, label);
  host->ipc_key = new_ipc_key();
  host->content = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  add_script(host->content.get(), ipc_transport_script(host->ipc_key), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
  add_script(host->content.get(), byte_bodies_script(core.web.schemes()), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
  for (const auto& source : init_scripts) add_script(host->content.get(), source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
  connect_script_bridge(*host);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", core.web.get(), "user-content-manager",
                                            host->content.get(), nullptr));
  host->view = GObjectRef<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
  set_webview_label(view, label);
  connect_navigation_policy(*host);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), host.get());
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), host.get());
  return host;
}

void load_first_page(WebviewHost& host, const std::string& url) {
  webkit_web_view_load_uri(host.view.get(), url.c_str());
}

void pass_focus_on(WindowHost& window, const WebviewHost& leaving) {
  GtkWidget* focused = gtk_window_get_focus(window.gtk_window());
  if (focused != leaving.widget()) return;
  for (auto child = window.children.rbegin(); child != window.children.rend(); ++child) {
    if (child->get() != &leaving && gtk_widget_get_visible((*child)->widget())) {
      gtk_widget_grab_focus((*child)->widget());
      return;
    }
  }
  gtk_widget_grab_focus(window.own->widget());
}

}  // namespace platform::gtk
