#include "platform/gtk/scheme_requests.hpp"

#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/core.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/request_body.hpp"
#include "platform/gtk/webview_label.hpp"

namespace platform::gtk {

namespace {

std::vector<support::http::Header> headers_of(WebKitURISchemeRequest* request) {
  std::vector<support::http::Header> headers;
  SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
  if (soup_headers == nullptr) return headers;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, soup_headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) headers.push_back({name, value});
  return headers;
}

framework::SchemeResponse plain_text(int status, std::string text) {
  return {.status = status, .headers = {{"Content-Type", "text/plain; charset=utf-8"}}, .body = std::move(text)};
}

bool is_content_type(const std::string& name) { return g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0; }

// The request, held weakly until it is answered. While the page waits,
// WebKit holds the only reference, and it lets that go when the page gives
// the request up (an aborted fetch, a page closed or left): the request is
// finalised then, and an answer after that has nowhere to go.
class PendingRequest {
 public:
  explicit PendingRequest(WebKitURISchemeRequest* request) { g_weak_ref_init(&request_, request); }
  ~PendingRequest() { g_weak_ref_clear(&request_); }
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  // UI thread. A new reference, or null once WebKit has let the request go.
  GObjectRef<WebKitURISchemeRequest> take() {
    return GObjectRef<WebKitURISchemeRequest>::adopt(static_cast<WebKitURISchemeRequest*>(g_weak_ref_get(&request_)));
  }

 private:
  GWeakRef request_;
};

// The request's finalisation before its answer is the page giving it up.
void abandon_when_finalised(WebKitURISchemeRequest* request, std::weak_ptr<framework::RequestAbandonment> abandonment) {
  using Held = std::weak_ptr<framework::RequestAbandonment>;
  g_object_weak_ref(
      G_OBJECT(request),
      [](gpointer data, GObject*) {
        const std::unique_ptr<Held> held(static_cast<Held*>(data));
        // Nothing may cross GLib's C frames.
        try {
          if (const auto alive = held->lock()) alive->abandon();
        } catch (...) {
        }
      },
      new Held(std::move(abandonment)));
}

// GBytes over the string's own buffer; the string goes when the bytes do.
GBytes* bytes_taking(std::string body) {
  auto* owned = new std::string(std::move(body));
  return g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer text) { delete static_cast<std::string*>(text); }, owned);
}

}  // namespace

void route_scheme_request(Core& core, WebKitURISchemeRequest* request) {
  auto body = read_request_body(request);
  if (!body) {
    finish_scheme_request(request, plain_text(400, body.error()));
    return;
  }
  if (core.events == nullptr) {
    finish_scheme_request(request, plain_text(503, "the event loop is not running"));
    return;
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  framework::SchemeRequest scheme_request{method != nullptr ? method : "GET",
                                          webkit_uri_scheme_request_get_uri(request), headers_of(request),
                                          std::move(*body)};
  core.events->on_scheme_request(webkit_uri_scheme_request_get_scheme(request),
                                 webview_label(webkit_uri_scheme_request_get_web_view(request)),
                                 std::move(scheme_request), responder_for(request));
}

void finish_scheme_request(WebKitURISchemeRequest* request, framework::SchemeResponse response) {
  const auto length = static_cast<gint64>(response.body.size());
  GBytes* bytes = bytes_taking(std::move(response.body));
  auto stream = GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  auto answer = GObjectRef<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status), nullptr);
  // The page reads headers from this map; the content type given on its own
  // is what WebKit itself uses to handle the body. It goes whole: WebKit
  // takes the charset from it too, and without one decodes a page that names
  // none itself as windows-1252.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& header : response.headers) {
    soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
    if (is_content_type(header.name)) webkit_uri_scheme_response_set_content_type(answer.get(), header.value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

framework::SchemeResponder responder_for(WebKitURISchemeRequest* request) {
  auto pending = std::make_shared<PendingRequest>(request);
  framework::SchemeResponder responder([pending](framework::SchemeResponse response) {
    run_on_main([pending, response = std::move(response)]() mutable {
      if (auto alive = pending->take()) finish_scheme_request(alive.get(), std::move(response));
    });
  });
  abandon_when_finalised(request, responder.abandonment());
  return responder;
}

}  // namespace platform::gtk
