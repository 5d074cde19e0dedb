/*
 * Turns a record back into text by joining its already-serialised parts with their delimiters. For
 * a blob URL, the origin comes from reparsing the blob's path as a whole URL with parse_record.
 */
#include "support/url/serializer.hpp"

#include "support/url/parser.hpp"

namespace support::url::detail {

std::string serialize_href(const UrlRecord& url) {
  std::string out = url.scheme + ":";
  if (url.host) {
    out += "//";
    // Credentials are written only when there is a host. An empty username with password "p" gives
    // ":p@".
    if (includes_credentials(url)) {
      out += url.username;
      if (!url.password.empty()) out += ":" + url.password;
      out += '@';
    }
    out += *url.host;
    if (url.port) out += ":" + std::to_string(*url.port);
  } else if (!url.has_opaque_path && url.path.starts_with("//")) {
    // Without "/." the first, empty segment would read back as a host.
    out += "/.";
  }
  out += url.path;
  if (url.query) out += "?" + *url.query;
  if (url.fragment) out += "#" + *url.fragment;
  return out;
}

std::string serialize_origin(const UrlRecord& url) {
  if (url.scheme == "blob") {
    const Result<UrlRecord> inner = parse_record(url.path, nullptr);
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return serialize_origin(*inner);
    return "null";
  }
  if (url.scheme == "http" || url.scheme == "https" || url.scheme == "ws" || url.scheme == "wss" ||
      url.scheme == "ftp") {
    // A missing host contributes "".
    std::string out = url.scheme + "://" + url.host.value_or("");
    if (url.port) out += ":" + std::to_string(*url.port);
    return out;
  }
  return "null";
}

}  // namespace support::url::detail
