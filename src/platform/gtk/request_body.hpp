#pragma once

// The body of a custom scheme request.
//
// WebKitGTK 2.50 hands the UI process request bodies as WebCore form data.
// When that data holds Blob parts (fetch or XMLHttpRequest with a Blob body,
// FormData with a File made in script, a form submission with such a file,
// a worker's fetch with a Blob) webkit_uri_scheme_request_get_http_body
// resolves them through a blob registry that exists only in the network
// process: it dereferences a null pointer and the whole program would crash.
// The page chooses the body, so a page served by an outside program could end
// the program. There is no public way to look at the parts first, so the call
// runs under null_read_guard: such a body reads as `blob_body_refused_text`
// and the platform answers the request itself with a 400 carrying that text;
// the scheme's handler never sees it. The byte-bodies page script (see
// page_scripts.hpp) turns Blob and FormData bodies of fetch and
// XMLHttpRequest into bytes before they are sent, so ordinary pages never
// get there. Other bodies (bytes, text, files picked by the user) are read
// whole, on the UI thread.
//
// A refused read leaves behind what WebKit had copied of the body's other
// parts (the guard unwinds past its frames). So that a page cannot grow the
// program without end by repeating it, the web view is marked: from then on
// its requests that may carry a body (every method but GET and HEAD) are
// answered 400 with `bodies_no_longer_read_text`, their bodies never touched.

#include <webkit2/webkit2.h>

#include <string>

#include "framework/result.hpp"

namespace platform::gtk {

inline constexpr const char* blob_body_refused_text =
    "the request body holds Blob or File parts, which cannot be read here: send the body as bytes";

inline constexpr const char* bodies_no_longer_read_text =
    "an earlier request body of this page could not be read: its request bodies are no longer accepted";

// The body's bytes (empty when the request has none), or the reason it could
// not be read; a failed read marks the requesting web view.
framework::Result<std::string> read_request_body(WebKitURISchemeRequest* request);

}  // namespace platform::gtk
