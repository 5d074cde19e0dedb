/*
 * Carries out the route each passing request gets. A blob image first has the requester's address
 * read on the blocking pool and is then routed again. After that, a refusal, a service request or
 * an editor file answers the responder. Editor files are read on the blocking pool, and only
 * "/edit/…" paths wait for the session slot's lock to make the cable address.
 */
#include "cloud/cloud_router.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "cloud/cable_address.hpp"
#include "cloud/cloud_route.hpp"
#include "cloud/editor_asset.hpp"
#include "cloud/send_cloud_request.hpp"
#include "cloud/session.hpp"
#include "framework/scheme.hpp"

namespace cloud {

namespace {

// The cable address, under the slot's lock: a refresh running holds it, and
// the page's address follows the refreshed session.
support::tasks::Task<std::optional<support::url::Url>> session_cable_address(const framework::App& app) {
  const auto slot = app.state<SessionSlot>();
  // No registered slot, or an empty one, leaves no cable address, so the editor page is then
  // refused with a 401.
  if (!slot) co_return std::nullopt;
  auto guard = co_await slot->lock();
  if (!*guard) co_return std::nullopt;
  co_return cable_address((*guard)->site_url);
}

support::tasks::Task<framework::SchemeResponse> editor_file(const framework::App& app, std::string path) {
  auto resources = app.resource_dir();
  if (!resources) co_return framework::status_only(500);
  std::optional<support::url::Url> cable;
  if (path.starts_with("/edit/")) cable = co_await session_cable_address(app);
  // The lambda owns its own path and cable, so what it reads on the blocking pool does not refer
  // to this coroutine's locals.
  auto serve = [folder = *resources / editor_assets_resource, path = std::move(path), cable = std::move(cable)] {
    return serve_editor_asset(folder, path, cable);
  };
  auto answer = co_await app.runtime().run_blocking(std::move(serve));
  // When run_blocking gives no answer, the request still gets an empty 500 rather than none.
  co_return answer ? std::move(*answer) : framework::status_only(500);
}

}  // namespace

std::optional<support::url::Url> webview_url_parsed(const std::optional<framework::Webview>& webview) {
  if (!webview) return std::nullopt;
  auto address = webview->url();
  if (!address) return std::nullopt;
  auto parsed = support::url::Url::parse(*address);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

support::tasks::Task<void> handle_cloud_request(framework::SchemeRequest request, framework::App app,
                                                framework::Label requester, CloudTransport transport,
                                                framework::SchemeResponder responder) {
  CloudRoute route = route_cloud_request(std::move(request));

  if (auto* blob = std::get_if<BlobImageRest>(&route)) {
    // The address is read through the UI thread, which this task waits for
    // on the blocking pool rather than on a worker.
    auto read_address = [app, requester] { return webview_url_parsed(app.webview(requester)); };
    auto shown = co_await app.runtime().run_blocking(std::move(read_address));
    const std::optional<support::url::Url> address = shown ? std::move(*shown) : std::nullopt;
    // The blob route is replaced by what route_blob_image decides, so the checks below see it only
    // as a refusal or a service request.
    route =
        std::visit([](auto&& image) -> CloudRoute { return std::move(image); }, route_blob_image(blob->rest, address));
  }
  if (auto* refused = std::get_if<RefusedCloudRequest>(&route)) {
    responder.respond(framework::status_only(refused->status));
    co_return;
  }
  if (auto* service = std::get_if<ServiceCloudRequest>(&route)) {
    auto answer = co_await send_cloud_request(std::move(service->request), app, std::move(transport));
    responder.respond(std::move(answer));
    co_return;
  }
  // Every other route has returned by now, so only an editor file can be left here.
  auto answer = co_await editor_file(app, std::move(std::get<EditorFileRequest>(route).path));
  responder.respond(std::move(answer));
}

}  // namespace cloud
