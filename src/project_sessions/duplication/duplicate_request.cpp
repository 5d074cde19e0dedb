#include "project_sessions/duplication/duplicate_request.hpp"

#include <cstddef>
#include <string_view>

#include "project_sessions/runtime/runtime_client.hpp"
#include "support/http/request_checks.hpp"
#include "support/http/status_text.hpp"
#include "support/json.hpp"

namespace project_sessions {

namespace {

// The runtime's answers read as its own JSON reader reports them: a body
// that ends before any value is "EOF while parsing a value" where it ended
// (the last character read, column 0 for an empty body); other faults come
// from the shared reader in the same "<message> at line L column C" form.
support::Result<support::Json> parse_answer(std::string_view body) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    std::size_t line = 1;
    std::size_t column = 0;
    for (const char c : body) {
      if (c == '\n') {
        ++line;
        column = 0;
      } else {
        ++column;
      }
    }
    return support::fail(support::located_json_error("EOF while parsing a value", line, column));
  }
  return support::parse_json_located(body);
}

support::Status read_answer(const support::http::Response& response) {
  TRY_ASSIGN(const support::Json answer, parse_answer(response.body));
  if (response.status >= 200 && response.status <= 299) return support::ok();
  if (answer.is_object()) {
    const auto error = answer.find("error");
    if (error != answer.end() && error->is_string()) return support::fail(error->get<std::string>());
  }
  return support::fail(duplication_failed_text);
}

}  // namespace

support::Status request_duplicate(const support::url::Url& address, const std::string& revision,
                                  const std::string& ticket_name) {
  TRY_ASSIGN(const auto client, runtime_client());
  TRY_ASSIGN(const support::url::Url target, address.join("api/duplicate"));
  const support::http::Request request{
      .method = "POST",
      .url = target.href(),
      .headers = {{"If-Match", revision}, {"Content-Type", "application/json"}},
      .body = support::dump_json(support::Json{{"ticket", ticket_name}}),
  };
  TRY(support::http::check_request(request));
  auto response = client->send(request);
  if (!response) return support::fail(support::http::sending_failure_text(request.url, response.error()));
  return read_answer(*response);
}

}  // namespace project_sessions
