#include "editor_protocol/editor_origin.hpp"

namespace editor_protocol {

bool is_editor_origin_url(const support::url::Url& url) {
  if (url.port()) return false;
  if (!url.username().empty()) return false;
  if (url.password()) return false;
  const auto host = url.host();
  if (!host) return false;
  if (url.scheme() == scheme) return *host == "localhost";
  if (url.scheme() == "http") return *host == "vanto-editor.localhost";
  return false;
}

}  // namespace editor_protocol
