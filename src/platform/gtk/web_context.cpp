/*
 * Builds the application's WebKit web context and registers custom URI schemes on it. Without a
 * data folder the context uses WebKit's defaults; with one, a website data manager rooted there is
 * used. Each scheme is first checked against a lowercase name syntax and a fixed list of built-in
 * schemes. It is then registered with WebKit, marked secure and CORS-enabled, and recorded in
 * schemes_. Every request for a registered scheme goes through the static on_request trampoline to
 * the single RequestHandler given at construction.
 */
#include "platform/gtk/web_context.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace platform::gtk {

namespace {

// Accepts only a lowercase ASCII letter followed by lowercase letters, digits, '+', '-' or '.'. An
// empty name is refused, and so is "App", which is not folded to lowercase.
bool is_scheme_name(const std::string& scheme) {
  if (scheme.empty() || !(scheme[0] >= 'a' && scheme[0] <= 'z')) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

// An exact, case-sensitive match is enough because is_scheme_name has already refused any
// uppercase spelling.
bool is_builtin_scheme(const std::string& scheme) {
  static constexpr std::array<std::string_view, 10> builtin{"http", "https", "file", "about", "data",
                                                            "blob", "ws",    "wss",  "ftp",   "javascript"};
  return std::find(builtin.begin(), builtin.end(), scheme) != builtin.end();
}

// For a folder "/d", data goes to "/d" and caches to "/d/cache".
GObjectRef<WebKitWebContext> new_context(const std::optional<std::filesystem::path>& data_dir) {
  if (!data_dir) return GObjectRef<WebKitWebContext>::adopt(webkit_web_context_new());
  const std::string data = data_dir->string();
  const std::string cache = (*data_dir / "cache").string();
  auto manager = GObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  return GObjectRef<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
}

}  // namespace

WebContext::WebContext(const std::optional<std::filesystem::path>& data_dir, RequestHandler handler)
    : handler_(std::move(handler)), context_(new_context(data_dir)) {}

framework::Status WebContext::register_scheme(const std::string& scheme) {
  if (!is_scheme_name(scheme) || is_builtin_scheme(scheme)) {
    return support::fail("the scheme `" + scheme + "` cannot be registered: it is not a custom scheme name");
  }
  // A repeated registration returns ok without calling WebKit again, so schemes_ never holds a
  // name twice.
  if (std::find(schemes_.begin(), schemes_.end(), scheme) != schemes_.end()) return support::ok();
  // This object is passed as user data with no destroy notify, so on_request casts it back. The
  // WebContext must stay alive at this address while WebKit can deliver requests.
  webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), on_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  schemes_.push_back(scheme);
  return support::ok();
}

void WebContext::on_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<WebContext*>(self)->handler_(request);
}

}  // namespace platform::gtk
