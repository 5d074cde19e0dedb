#pragma once

// Making web views: each has a content manager of its own carrying, in this
// order, the platform's transport (main frame), the byte-bodies script
// (every frame; see page_scripts.hpp) and the framework's init scripts
// (main frame), all at document start.

#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/hosts.hpp"

namespace platform::gtk {

std::unique_ptr<WebviewHost> make_webview(Core& core, const framework::Label& label,
                                          const std::vector<std::string>& init_scripts);

// Starts the first load; the navigation filter is asked first.
void load_first_page(WebviewHost& host, const std::string& url);

// Hands keyboard focus to another web view of the window when `leaving`
// holds it (about to hide or close): GTK would otherwise leave the window
// with no focus at all. The topmost visible child other than `leaving`
// takes it, else the window's own web view.
void pass_focus_on(WindowHost& window, const WebviewHost& leaving);

}  // namespace platform::gtk
