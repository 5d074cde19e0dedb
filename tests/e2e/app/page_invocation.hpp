#pragma once

// The control command that delivers a page's call to the framework the way
// the platform does when a page invokes a command: on the UI thread, with
// the web view's label and the page's address, through the command bridge's
// checks and then the dispatcher. For pages that cannot make the call
// themselves yet: the editor page, whose scheme has no relay to its runtime
// so far and so loads no document.
//   {"invoke": {"webview", "page_url", "name", "args"}}
// The control command answers once the call is delivered; the call's own
// answer comes later as a line {"invoked": <name>, "webview", "ok", "value"}.

#include "framework/app.hpp"
#include "support/json.hpp"

namespace e2e_app {

framework::Result<support::Json> invoke_as_page(const framework::App& app, const support::Json& call);

}  // namespace e2e_app
