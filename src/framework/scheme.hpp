#pragma once

// Custom URL schemes answered asynchronously: the handler returns at once and
// answers later, from any thread, through a one-shot responder.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/labels.hpp"
#include "framework/one_shot.hpp"
#include "framework/request_abandonment.hpp"
#include "support/http/message.hpp"

namespace framework {

struct SchemeRequest {
  std::string method;
  std::string uri;
  std::vector<support::http::Header> headers;
  std::string body;
};

struct SchemeResponse {
  int status = 200;
  std::vector<support::http::Header> headers;
  std::string body;
};

// The answer as it may reach the engine: unchanged when every header name is
// a token and no value holds CR, LF or NUL (support/http/field_syntax.hpp);
// otherwise an empty 502 with no headers. The web engine cannot carry such a
// header (libsoup refuses it with an assertion, and a NUL cuts a value
// short), and the answers that can hold one are those a scheme relays from a
// server behind it: an answer HTTP cannot write is a failed exchange with
// that server, not one to pass on in part.
SchemeResponse carriable_answer(SchemeResponse response);

// An answer of a status alone: no headers and an empty body, so a page
// learns nothing beyond the status. The schemes' own refusals and failures.
inline SchemeResponse status_only(int status) { return {.status = status, .headers = {}, .body = {}}; }

// Answers one request exactly once. Copies share the one answer; the first
// respond() wins and later ones are ignored. When the last copy goes away
// unanswered, the request is answered with an empty 500, so no page waits
// forever. Every answer goes out as carriable_answer makes it.
//
// Copies share the request's abandonment too (request_abandonment.hpp): the
// handler says there what to stop should the page give the request up, and
// a platform whose engine tells of it abandons the request there.
class SchemeResponder {
 public:
  using Sink = OneShot<SchemeResponse>::Sink;

  explicit SchemeResponder(Sink sink)
      : answer_(std::move(sink), status_only(500)), abandonment_(std::make_shared<RequestAbandonment>()) {}
  void respond(SchemeResponse response) const {
    abandonment_->answered();
    answer_.answer(carriable_answer(std::move(response)));
  }
  bool answered() const { return answer_.answered(); }

  void when_abandoned(std::function<void()> stop) const { abandonment_->when_abandoned(std::move(stop)); }

  // For the platform: held weakly, it keeps no copy of the responder alive,
  // so a request its handler dropped unanswered still gets its 500.
  std::weak_ptr<RequestAbandonment> abandonment() const { return abandonment_; }

 private:
  OneShot<SchemeResponse> answer_;
  std::shared_ptr<RequestAbandonment> abandonment_;
};

// Called for each request, on the UI thread, with the label of the web view
// that made it.
using SchemeHandler = std::function<void(const Label& webview, SchemeRequest request, SchemeResponder responder)>;

}  // namespace framework
