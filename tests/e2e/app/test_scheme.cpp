/*
 * Answers requests of the test scheme by URL path. Each request is printed first as a JSON line;
 * then a response for that path is built with cross-origin read allowed and sent through the
 * responder. Every path answers synchronously except /slow, which answers from a detached thread
 * after 100 ms.
 */
#include "test_scheme.hpp"

#include <chrono>
#include <thread>

#include "framework/app.hpp"
#include "output_lines.hpp"
#include "support/text/ascii.hpp"
#include "support/url/url.hpp"

namespace e2e_app {

using framework::SchemeResponse;
using support::Json;

namespace {

constexpr const char* page_html = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>e2e page</title></head>
<body><p id="text">e2e page</p></body></html>
)html";

constexpr const char* worker_js = R"js(
fetch('/echo', { method: 'POST', body: new Blob(['from a worker'], { type: 'text/plain' }) })
  .then(async (response) => postMessage({ status: response.status, body: await response.text() }))
  .catch((error) => postMessage({ error: String(error) }));
)js";

// Pages of other origins (the launcher's app://) may read every answer.
SchemeResponse text(int status, std::string body, std::string type = "text/plain; charset=utf-8") {
  return {.status = status,
          .headers = {{"Content-Type", std::move(type)}, {"Access-Control-Allow-Origin", "*"}},
          .body = std::move(body)};
}

// Header names match without regard to ASCII case; the first match wins, and a missing header
// gives an empty string.
std::string header_value(const framework::SchemeRequest& request, const std::string& name) {
  for (const auto& header : request.headers) {
    if (support::text::equals_ignoring_ascii_case(header.name, name)) return header.value;
  }
  return "";
}

// Only ASCII digits are accepted: "204" gives 204, while "2x" or "700" give a 400. An empty code
// parses as 0 and fails the range check.
SchemeResponse status_answer(const std::string& code_text) {
  int code = 0;
  for (char c : code_text) {
    if (c < '0' || c > '9') return text(400, "not a status: " + code_text);
    code = code * 10 + (c - '0');
  }
  if (code < 100 || code > 599) return text(400, "not a status: " + code_text);
  SchemeResponse response = text(code, "status " + code_text);
  // X-E2E repeats the code, and it is listed as exposed so that cross-origin scripts can read it.
  response.headers.push_back({"X-E2E", code_text});
  response.headers.push_back({"Access-Control-Expose-Headers", "X-E2E"});
  return response;
}

SchemeResponse echo_answer(const framework::SchemeRequest& request) {
  // length is the size of the body exactly as the handler received it.
  Json echo{{"method", request.method},
            {"contentType", header_value(request, "Content-Type")},
            {"length", request.body.size()},
            {"body", request.body}};
  return text(200, support::dump_json(echo), "application/json");
}

}  // namespace

framework::AppSchemeHandler test_scheme() {
  return [](const framework::App&, const framework::Label& webview, framework::SchemeRequest request,
            framework::SchemeResponder responder) {
    // A URI that cannot be parsed gives an empty path, which falls through to the 404 answer.
    auto url = support::url::Url::parse(request.uri);
    const std::string path = url ? std::string(url->path()) : std::string();
    print_json({{"scheme", {{"method", request.method}, {"path", path}, {"uri", request.uri}, {"webview", webview}}}});
    if (path.starts_with("/status/")) {
      // The code is the rest of the path: /status/418 passes "418".
      responder.respond(status_answer(path.substr(std::string("/status/").size())));
    } else if (path == "/echo") {
      responder.respond(echo_answer(request));
    } else if (path == "/report") {
      // The reporting road of pages that may not invoke commands (other
      // origins): the body is the report, as e2e_report would print it.
      auto report = support::parse_json(request.body);
      // A body that is not valid JSON is printed as a string instead.
      print_json({{"report", report ? *report : Json(request.body)}, {"webview", webview}});
      responder.respond(text(200, "reported"));
    } else if (path == "/page.html") {
      responder.respond(text(200, page_html, "text/html; charset=utf-8"));
    } else if (path == "/worker.js") {
      responder.respond(text(200, worker_js, "text/javascript"));
    } else if (path == "/slow") {
      // The responder is captured by value into the detached thread. That thread answers after 100
      // ms, after the handler has returned, and then prints that it answered.
      std::thread([responder, webview] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        responder.respond(text(200, "slow"));
        print_json({{"answered", {{"path", "/slow"}, {"webview", webview}}}});
      }).detach();
    } else {
      responder.respond(text(404, "not found: " + path));
    }
  };
}

}  // namespace e2e_app
