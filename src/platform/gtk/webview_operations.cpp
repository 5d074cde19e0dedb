// The web view operations of the GTK platform.

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/gtk/core.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/webviews.hpp"
#include "platform/gtk/windows.hpp"

namespace platform::gtk {

using framework::Label;
using framework::Status;

namespace {

// Resolves a web view and refuses one that is not a child, meaning a window's own web view, which
// only goes away together with its window.
framework::Result<WebviewHost*> child_webview(const Core& core, const Label& webview) {
  TRY_ASSIGN(WebviewHost * host, core.webview(webview));
  if (!host->child) return support::fail("the web view `" + webview + "` closes with its window");
  return host;
}

}  // namespace

// The parent window is checked first, so an unknown window fails before the label is checked. The
// child's placement keeps the window's inner size at creation, along with the requested position,
// size and auto_resize.
Status GtkPlatform::add_child_webview(const Label& window, const framework::ChildWebviewOptions& options) {
  TRY_ASSIGN(WindowHost * host, core_->window(window));
  if (core_->label_taken(options.label)) {
    return support::fail("a window or web view with the label `" + options.label + "` already exists");
  }
  auto child = make_webview(*core_, options.label, options.init_scripts);
  child->child = true;
  child->placement = {options.position, options.size, gtk::inner_size(*host), options.auto_resize};
  // The reference is taken before the move because `child` is empty afterwards; the WebviewHost
  // itself stays at the same address.
  WebviewHost& added = *child;
  host->children.push_back(std::move(child));
  gtk_overlay_add_overlay(GTK_OVERLAY(host->overlay), added.widget());
  gtk_widget_show(added.widget());
  // The first load starts only once the widget is in the overlay and shown.
  load_first_page(added, options.url);
  return support::ok();
}

Status GtkPlatform::show_webview(const Label& webview) {
  TRY_ASSIGN(WebviewHost * host, core_->webview(webview));
  gtk_widget_show(host->widget());
  return support::ok();
}

Status GtkPlatform::hide_webview(const Label& webview) {
  TRY_ASSIGN(WebviewHost * host, core_->webview(webview));
  // Focus is passed on while this view still holds it, before hiding it.
  if (WindowHost* window = core_->window_holding(webview)) pass_focus_on(*window, *host);
  gtk_widget_hide(host->widget());
  return support::ok();
}

Status GtkPlatform::focus_webview(const Label& webview) {
  TRY_ASSIGN(WebviewHost * host, core_->webview(webview));
  gtk_widget_grab_focus(host->widget());
  return support::ok();
}

Status GtkPlatform::close_webview(const Label& webview) {
  TRY_ASSIGN(WebviewHost * host, child_webview(*core_, webview));
  // This relies on a child web view sitting in its holding window's children: the results of
  // window_holding and find_if are used without checks.
  WindowHost& window = *core_->window_holding(webview);
  pass_focus_on(window, *host);
  auto found = std::find_if(window.children.begin(), window.children.end(),
                            [host](const auto& child) { return child.get() == host; });
  std::unique_ptr<WebviewHost> closing = std::move(*found);
  window.children.erase(found);
  // The widget goes after its handlers are disconnected (by ~WebviewHost).
  auto widget = GObjectRef<GtkWidget>::share(closing->widget());
  closing.reset();
  gtk_widget_destroy(widget.get());
  return support::ok();
}

Status GtkPlatform::evaluate_script(const Label& webview, const std::string& script) {
  TRY_ASSIGN(WebviewHost * host, core_->webview(webview));
  // No callback is given, so the script's result and any error are dropped; the call returns ok
  // once the script is queued.
  webkit_web_view_evaluate_javascript(host->view.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  return support::ok();
}

GtkPlatform::Result<std::string> GtkPlatform::webview_url(const Label& webview) {
  TRY_ASSIGN(WebviewHost * host, core_->webview(webview));
  const char* uri = webkit_web_view_get_uri(host->view.get());
  // Before any load has committed, WebKit reports no URI, and that case reads as "about:blank".
  return std::string(uri != nullptr ? uri : "about:blank");
}

}  // namespace platform::gtk
