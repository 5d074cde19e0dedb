/*
 * Attaches a framework label to a WebKitWebView as string data under a fixed key and reads it
 * back, returning "" for a null view or a view with no label.
 */
#include "platform/gtk/webview_label.hpp"

namespace platform::gtk {

namespace {
constexpr const char* label_key = "vanto-webview-label";
}

void set_webview_label(WebKitWebView* view, const framework::Label& label) {
  g_object_set_data_full(G_OBJECT(view), label_key, g_strdup(label.c_str()), g_free);
}

framework::Label webview_label(WebKitWebView* view) {
  if (view == nullptr) return {};
  const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), label_key));
  return label != nullptr ? label : "";
}

}  // namespace platform::gtk
