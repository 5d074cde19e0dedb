#pragma once

// The task behind each request the cloud gate lets through, in this order
// (the decision itself: cloud_route.hpp):
//   1. a forwarded API path, any method: to the cloud service as the page
//      made it (send_cloud_request.hpp), at the path the table matched; every
//      path is read as the cloud site's address reads it (cloud_paths.hpp);
//   2. any other method than GET: an empty 404;
//   3. a blob image (cloud_paths.hpp): a GET of the service's image path for
//      the project in the requesting web view's current address ("/edit/<uid>");
//      none there, or a malformed path: an empty 404;
//   4. anything else: the editor's files (editor_asset.hpp), from the
//      runtime's editor-assets folder beside the program (no resource folder:
//      an empty 500), read on the blocking pool. For "/edit/…" the cable
//      address is made from the session's site under the slot's lock, which
//      a refresh holds too, and released before the file is read.
// The responder is answered exactly once, at the end.

#include <memory>
#include <optional>

#include "cloud/cloud_transport.hpp"
#include "framework/app.hpp"
#include "framework/scheme.hpp"
#include "support/tasks/task.hpp"
#include "support/url/url.hpp"

namespace cloud {

inline constexpr const char* editor_assets_resource = "local-runtime/vanto-local/_internal/editor-assets";

// The web view's current address, parsed; none without a web view, an
// address to read, or one that parses. Waits for the UI thread.
std::optional<support::url::Url> webview_url_parsed(const std::optional<framework::Webview>& webview);

support::tasks::Task<void> handle_cloud_request(framework::SchemeRequest request, framework::App app,
                                                framework::Label requester, CloudTransport transport,
                                                framework::SchemeResponder responder);

}  // namespace cloud
