#pragma once

// The "e2e-scheme" scheme, answering by the request's path:
//   /status/<code>  that status, Content-Type text/plain, X-E2E: <code>, body "status <code>"
//   /echo           200 JSON {method, contentType, length, body}: what the handler received
//   /report         200 "reported"; prints {"report": <the body as JSON, or as text>, "webview"},
//                   for pages of other origins, which may not invoke e2e_report
//   /page.html      a small page (any query)
//   /worker.js      a worker that POSTs a Blob to /echo and posts back what came of it
//   /slow           200 "slow", answered from another thread a little later; then prints
//                   {"answered": {"path": "/slow", "webview"}}
//   anything else   404
// Every answer allows any origin to read it. Each request is printed first: {"scheme": {"method", "path", "uri",
// "webview"}}.

#include "framework/builder.hpp"

namespace e2e_app {

inline constexpr const char* test_scheme_name = "e2e-scheme";

framework::AppSchemeHandler test_scheme();

}  // namespace e2e_app
