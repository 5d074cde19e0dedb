#pragma once

// What passes between an editor page and its runtime, in each direction.
//
// To the runtime: the page's method unchanged, whatever it is; the scheme,
// host and port of the runtime's address (its user name, password, path,
// query and fragment left behind) with the request's path (set as a page
// sets `url.pathname`, "/" for an empty one) and its query unchanged; of
// the page's headers only
// "accept", "content-type", "if-match" and "x-vanto-request-id", in that
// order, each with its first value; the body whole.
//
// Back to the page: the runtime's status unchanged (redirects included, as
// the transport follows none); of its headers only "content-type",
// "cache-control", "etag", "content-disposition" and
// "x-content-type-options", in that order, each with its first value; the
// body whole. Location, Set-Cookie and every other header stay behind.
//
// Bodies are moved, never copied. Pure; any thread.

#include "framework/scheme.hpp"
#include "support/http/message.hpp"
#include "support/result.hpp"
#include "support/url/url.hpp"

namespace editor_protocol {

// Fails only when the request's address does not parse (the parser's text);
// the scheme, host and port of an announced address always do.
support::Result<support::http::Request> relayed_request(const support::url::Url& runtime,
                                                        framework::SchemeRequest request);

framework::SchemeResponse page_answer(support::http::Response response);

}  // namespace editor_protocol
