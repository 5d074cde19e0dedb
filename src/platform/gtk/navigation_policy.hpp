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
// New-window actions (target="_blank", window.open) are refused: the
// platform never opens windows the framework did not ask for.

namespace platform::gtk {

struct WebviewHost;

void connect_navigation_policy(WebviewHost& host);

}  // namespace platform::gtk
