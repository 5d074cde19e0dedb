#pragma once

// What passes between a page (or a cloud command) and the cloud service, in
// each direction. Pure; any thread.
//
// Out: the caller's method, whatever it is; the site address with its path
// replaced by the request's and its query by the request's (none when it has
// none), set with the address setters so that a path beginning "//" stays a
// path and never names another host; a request whose path the site's
// address would read otherwise (a backslash: the scheme's own address keeps
// it within a segment, the site's takes it for a "/") is not sent at all;
// the bearer credential; "accept":
// "application/json" once, whatever the page asked; of the page's headers
// only "content-type", "x-vanto-drafts", "x-window-id",
// "x-component-schema-version" and "if-match", in that order, each with its
// first value; the body unchanged.
//
// Back: the answer is screened, first rule that applies deciding:
//   1. an image request's 2xx whose media type (the content type up to its
//      first ";", untrimmed, case kept) is not image/png, image/gif,
//      image/jpeg or image/webp: 502;
//   2. any 3xx: 502 (the transport follows no redirect, and none reaches a page);
//   3. an image request: passes;
//   4. no content type: passes;
//   5. a content type beginning "application/json",
//      "application/octet-stream" or "image/png" (case-sensitive): passes;
//   6. another 2xx: 502;
//   7. any other status: that status, bare.
// The content type counts only when every byte is visible ASCII or a tab;
// otherwise it is taken as absent. A passed answer has the service's status
// and body with exactly "content-type" (the content type, or
// "application/json" when absent), "cache-control": "no-store" and
// "x-content-type-options": "nosniff".

#include <string>
#include <string_view>
#include <vector>

#include "framework/scheme.hpp"
#include "support/http/message.hpp"
#include "support/result.hpp"
#include "support/url/url.hpp"

namespace cloud {

inline constexpr std::string_view image_path = "/desktop/client/image";

inline constexpr const char* site_reads_path_otherwise_text = "the site's address reads the path otherwise";

// Fails when the request's address does not parse (the parser's text), or
// when its path would change on the site's address.
support::Result<support::http::Request> outgoing_cloud_request(const support::url::Url& site, std::string_view token,
                                                               framework::SchemeRequest request);

framework::SchemeResponse screened_answer(bool image_request, support::http::Response answer);

// The first "content-type" value when every byte of it is visible ASCII or a
// tab; empty when absent or holding any other byte.
std::string usable_content_type(const std::vector<support::http::Header>& headers);

// The content type up to its first ";", untrimmed, case kept.
std::string_view media_type_of(std::string_view content_type);

}  // namespace cloud
