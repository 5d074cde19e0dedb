#pragma once

// The one WebKitWebContext of the application: where web views keep their
// data, and the custom schemes they can load.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/result.hpp"
#include "platform/gtk/gobject_ref.hpp"

namespace platform::gtk {

class WebContext {
 public:
  // Called on the UI thread for every request of a registered scheme.
  using RequestHandler = std::function<void(WebKitURISchemeRequest*)>;

  // With a data folder, web views keep their local storage, cookies and
  // caches there (caches in its "cache" folder), so they persist across
  // runs; without one, WebKit's default folders are used.
  WebContext(const std::optional<std::filesystem::path>& data_dir, RequestHandler handler);
  WebContext(const WebContext&) = delete;
  WebContext& operator=(const WebContext&) = delete;

  WebKitWebContext* get() const { return context_.get(); }

  // Before any web view exists. The scheme is secure (its pages may use
  // what needs a secure context) and CORS-enabled (pages of other origins
  // may fetch from it under CORS). It is deliberately not "local": WebKit
  // would then turn every answer that is not a 2xx into a failed load.
  framework::Status register_scheme(const std::string& scheme);
  const std::vector<std::string>& schemes() const { return schemes_; }

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);

  RequestHandler handler_;
  GObjectRef<WebKitWebContext> context_;
  std::vector<std::string> schemes_;
};

}  // namespace platform::gtk
