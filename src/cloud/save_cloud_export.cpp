/*
 * Downloads a font the cloud service exported and offers it to the user through the save dialog.
 * save_cloud_export first checks the caller's label and the arguments. It builds the GET with
 * export_download_request and sends it through send_cloud_request over the shared transport. It
 * then checks the status and is_font_download, and hands the whole body to save_exported_font. The
 * dialog opens only after the body has been fully received and accepted.
 */
#include "cloud/save_cloud_export.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "cloud/cloud_exchange.hpp"
#include "cloud/cloud_origin.hpp"
#include "cloud/send_cloud_request.hpp"
#include "project_sessions/saving/save_export.hpp"
#include "project_sessions/saving/save_exported_font.hpp"
#include "support/http/status_text.hpp"
#include "support/url/form_urlencoded.hpp"

namespace cloud {

namespace {

constexpr std::string_view export_path = "/desktop/client/export";
constexpr std::string_view font_media_type = "application/octet-stream";

// The uid of a cloud editor's label; none for any other caller.
std::optional<std::string_view> caller_uid(std::string_view label) {
  // Example: "cloud-abc" loses its six-byte prefix and leaves "abc", which is returned only if it
  // passes is_valid_project_uid. The returned view points into the given label.
  if (!label.starts_with("cloud-")) return std::nullopt;
  label.remove_prefix(6);
  if (!is_valid_project_uid(label)) return std::nullopt;
  return label;
}

}  // namespace

framework::SchemeRequest export_download_request(std::string_view uid, std::string_view ticket) {
  // Both values are form-urlencoded, so characters in the uid or the ticket that would break the
  // query string are escaped.
  const std::string query = support::url::form_urlencoded({{"uid", std::string(uid)}, {"ticket", std::string(ticket)}});
  return cloud_get_request(std::string(export_path) + "?" + query);
}

bool is_font_download(const framework::SchemeResponse& answer) {
  return media_type_of(usable_content_type(answer.headers)) == font_media_type && !answer.body.empty();
}

support::tasks::Task<support::Result<support::Json>> save_cloud_export(framework::Webview caller, framework::App app,
                                                                       std::string ticket, std::string format,
                                                                       std::string name) {
  const auto uid = caller_uid(caller.label());
  if (!uid) co_return support::fail(cloud_editor_required_text);
  if (ticket.empty() || ticket.size() > ticket_limit || !project_sessions::is_export_format(format)) {
    co_return support::fail(invalid_cloud_export_text);
  }
  CO_TRY_ASSIGN(const CloudTransport transport, shared_cloud_transport(app));

  auto answer = co_await send_cloud_request(export_download_request(*uid, ticket), app, transport);
  // send_cloud_request reports its own failures as bare statuses such as 401, 502 or 503, so those
  // end here with the same message as a refusal from the service.
  if (answer.status < 200 || answer.status > 299) {
    co_return support::fail("Could not download the exported font (" +
                            support::http::status_with_reason(answer.status) + ").");
  }
  if (!is_font_download(answer)) co_return support::fail(invalid_font_download_text);
  CO_TRY_ASSIGN(const bool saved, co_await project_sessions::save_exported_font(app, std::move(format), std::move(name),
                                                                                std::move(answer.body)));
  co_return support::Json(saved);
}

}  // namespace cloud
