#pragma once

// The navigation filter of a web view, on WebKit's decide-policy signal.
//
// Every navigation action is put to PlatformEvents::on_navigation, the first
// load included, except about:blank and about:srcdoc, which carry no content
// from anywhere and are how pages make their own iframes. WebKitGTK's API
// does not say whether a navigation action belongs to the main frame or to
// an iframe, so iframe navigations are asked too: a filter must allow the
// addresses of the frames its pages embed. A refused navigation is ignored;
// the page stays where it was.
//
// Before any filter, every navigation to http://<scheme>.localhost (any
// port, user, path, query or fragment) is refused for each scheme the web
// context serves, the "app" asset scheme included. Other engines serve a
// custom scheme under that form; WebKitGTK serves it only as
// <scheme>://localhost, and sends the http form to loopback port 80, where
// any local program may answer in the scheme's name.
//
// New-window actions (target="_blank", window.open) are refused: the
// platform never opens windows the framework did not ask for.

#include <string>
#include <string_view>
#include <vector>

namespace platform::gtk {

struct WebviewHost;

void connect_navigation_policy(WebviewHost& host);

// True when `uri` parses as an http URL whose host (lower-cased by the
// parser) is "<scheme>.localhost" for one of `schemes`.
bool is_loopback_form_of_scheme(std::string_view uri, const std::vector<std::string>& schemes);

}  // namespace platform::gtk
