#pragma once

// Custom scheme requests between WebKit and the framework: the request as
// the framework sees it, and a responder whose answer, from any thread,
// finishes the request on the UI thread.
//
// The responder holds the request weakly. WebKit holds it while the page
// waits and lets it go when the page gives it up (a fetch aborted, the page
// closed or navigated away), which finalises it: that finalisation abandons
// the request (framework/request_abandonment.hpp), so its handler can stop
// its work, and an answer after it goes nowhere.

#include <webkit2/webkit2.h>

#include "framework/scheme.hpp"

namespace platform::gtk {

struct Core;

// Hands the request to the framework; answers a body that cannot be read
// (see request_body.hpp) with a 400 of its own, and anything that arrives
// while the loop is not running with a 503.
void route_scheme_request(Core& core, WebKitURISchemeRequest* request);

// UI thread. The body moves into the stream WebKit reads, without a copy:
// an editor page's answers may be many megabytes.
void finish_scheme_request(WebKitURISchemeRequest* request, framework::SchemeResponse response);

// UI thread, while WebKit still holds the request (in its scheme callback).
framework::SchemeResponder responder_for(WebKitURISchemeRequest* request);

}  // namespace platform::gtk
