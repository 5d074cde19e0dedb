#pragma once

// The page side of the command bridge: messages of a web view's transport
// (see ipc_message.hpp) become PlatformEvents::on_invoke calls, and their
// answers, from any thread, travel back to the page on the UI thread.
//
// The page's address for the framework's local-page rule is the main
// frame's current address (webkit_web_view_get_uri): the message itself does
// not say which page sent it, and only the main frame has the key.

namespace platform::gtk {

struct WebviewHost;

// Registers the message handler on the web view's content manager and
// connects it to `host`, before the view loads anything.
void connect_script_bridge(WebviewHost& host);

}  // namespace platform::gtk
