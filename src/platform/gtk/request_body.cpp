/*
 * Reads a custom scheme request's body into a string, or gives the reason it cannot. A web view
 * already marked refuses every method but GET and HEAD at once. Otherwise WebKit's body stream is
 * fetched under the null-read guard, where a fault marks the view, and the stream is drained in 64
 * KiB reads to its end.
 */
#include "platform/gtk/request_body.hpp"

#include <array>
#include <cstring>
#include <exception>

#include "platform/gtk/gobject_ref.hpp"
#include "platform/gtk/null_read_guard.hpp"

namespace platform::gtk {

namespace {

constexpr const char* bodies_refused_key = "vanto-request-bodies-refused";

bool may_carry_body(const char* method) {
  return method == nullptr ? false : std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0;
}

}  // namespace

framework::Result<std::string> read_request_body(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  // The mark is checked before the guarded call, so a marked view's POST never reaches WebKit's
  // body lookup again, while GET, HEAD and a null method still pass.
  if (view != nullptr && g_object_get_data(G_OBJECT(view), bodies_refused_key) != nullptr &&
      may_carry_body(webkit_uri_scheme_request_get_http_method(request))) {
    return support::fail(bodies_no_longer_read_text);
  }
  GInputStream* stream = nullptr;
  auto take_body = [&] { stream = webkit_uri_scheme_request_get_http_body(request); };
  if (!call_guarding_null_reads(take_body)) {
    // The mark stays on the view as object data; a request without a view fails without marking
    // anything.
    if (view != nullptr) g_object_set_data(G_OBJECT(view), bodies_refused_key, GINT_TO_POINTER(1));
    return support::fail(blob_body_refused_text);
  }
  // No stream means no body: an empty string, not an error.
  if (stream == nullptr) return std::string();
  auto owned = GObjectRef<GInputStream>::adopt(stream);

  std::string body;
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    GError* error = nullptr;
    const gssize count = g_input_stream_read(owned.get(), buffer.data(), buffer.size(), nullptr, &error);
    if (count < 0) {
      std::string text = std::string("the request body could not be read: ") + error->message;
      g_error_free(error);
      return support::fail(text);
    }
    // A read of zero bytes is the end of the stream; the bytes gathered so far are the result.
    if (count == 0) return body;
    // Nothing may unwind into WebKit's C frames above us.
    try {
      body.append(buffer.data(), static_cast<std::size_t>(count));
    } catch (const std::exception&) {
      return support::fail("the request body could not be read: it is too large to hold in memory");
    }
  }
}

}  // namespace platform::gtk
