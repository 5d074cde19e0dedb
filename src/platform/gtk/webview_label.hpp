#pragma once

// The framework's label, kept on the WebKitWebView itself, so that WebKit
// callbacks that name only the view (scheme requests) can name its label.

#include <webkit2/webkit2.h>

#include "framework/labels.hpp"

namespace platform::gtk {

void set_webview_label(WebKitWebView* view, const framework::Label& label);
// "" for no view, or a view the platform did not make.
framework::Label webview_label(WebKitWebView* view);

}  // namespace platform::gtk
