/*
 * Checks the format and token, looks up the calling editor's session under the session map's lock
 * to form the runtime's download address, downloads the bytes on the blocking pool with no lock
 * held, then hands them to save_exported_font. Only a copy of the address leaves the locked step,
 * so the session may close while the download and the save run.
 */
#include "project_sessions/saving/save_export.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "project_sessions/active_editor_required.hpp"
#include "project_sessions/local_session.hpp"
#include "project_sessions/runtime/runtime_client.hpp"
#include "project_sessions/saving/save_exported_font.hpp"
#include "project_sessions/session_for_editor.hpp"
#include "project_sessions/session_map.hpp"
#include "support/http/status_text.hpp"
#include "support/tasks/with_lock.hpp"

namespace project_sessions {

namespace {

// Compared in bytes. token_character admits only ASCII, so 27 bytes are always 27 characters.
constexpr std::size_t token_length = 27;

bool token_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The prepared export's bytes from the runtime. BLOCKING.
support::Result<std::string> download(const support::url::Url& address) {
  TRY_ASSIGN(const auto client, runtime_client());
  auto answer = client->send({.method = "GET", .url = address.href(), .headers = {}, .body = {}});
  // A transport failure gets the sending text. A status the helper maps to an error is refused.
  // Any other answer, a redirect included, is the export, and its body is returned whole.
  if (!answer) return support::fail(support::http::sending_failure_text(address.href(), answer.error()));
  if (auto refused = support::http::status_error_text(answer->status, address.href())) {
    return support::fail(std::move(*refused));
  }
  return std::move(answer->body);
}

}  // namespace

bool is_export_format(std::string_view format) {
  static constexpr std::array<std::string_view, 5> formats = {"otf", "ttf", "woff", "woff2", "zip"};
  return std::ranges::find(formats, format) != formats.end();
}

bool is_export_token(std::string_view token) {
  return token.size() == token_length && std::ranges::all_of(token, token_character);
}

support::tasks::Task<support::Result<support::Json>> save_export(framework::Webview caller, framework::App app,
                                                                 std::string token, std::string format,
                                                                 std::string name) {
  // Checked before the session map or the caller are touched, so a bad argument fails the same way
  // from any web view.
  if (!is_export_format(format) || !is_export_token(token)) co_return support::fail(invalid_export_text);

  // Kept here until the lock is released: the map outlives this task's wait.
  CO_TRY_ASSIGN(const auto map, session_map(app));
  // Runs under the lock. It returns the joined URL by value, so no reference to a session is used
  // after with_lock returns.
  auto download_address = [&caller, &token](LocalSessions& sessions) -> support::Result<support::url::Url> {
    TRY_ASSIGN(const LocalSession& session, session_for_editor(sessions, caller, active_editor_required_text));
    return session.address.join("api/download/" + token);
  };
  CO_TRY_ASSIGN(auto address, co_await support::tasks::with_lock(app.runtime(), *map, std::move(download_address)));

  // The address is moved into the job, so the GET runs on the blocking pool and no task worker
  // waits on the network.
  auto fetch = [address = std::move(address)] { return download(address); };
  CO_TRY_ASSIGN(auto bytes, co_await app.runtime().run_blocking(std::move(fetch)));

  CO_TRY(co_await save_exported_font(app, std::move(format), std::move(name), std::move(bytes)));
  // Saved and cancelled both answer null. Only errors reach the page as something else.
  co_return support::Json(nullptr);
}

}  // namespace project_sessions
