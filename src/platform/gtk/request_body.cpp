#include "platform/gtk/request_body.hpp"

#include <array>

#include "platform/gtk/gobject_ref.hpp"
#include "platform/gtk/null_read_guard.hpp"

namespace platform::gtk {

framework::Result<std::string> read_request_body(WebKitURISchemeRequest* request) {
  GInputStream* stream = nullptr;
  auto take_body = [&] { stream = webkit_uri_scheme_request_get_http_body(request); };
  if (!call_guarding_null_reads(take_body)) return support::fail(blob_body_refused_text);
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
    if (count == 0) return body;
    body.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

}  // namespace platform::gtk
