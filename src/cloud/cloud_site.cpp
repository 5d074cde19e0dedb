#include "cloud/cloud_site.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "support/files/read_file.hpp"
#include "support/text/utf8.hpp"
#include "support/text/whitespace.hpp"

namespace cloud {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// C0, DEL, and C1 (U+0080 to U+009F, written 0xC2 0x80 to 0xC2 0x9F) in
// valid UTF-8.
bool holds_control_character(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) <= 0x9F) return true;
  }
  return false;
}

support::Result<support::url::Url> site_from_text(std::string_view text) {
  if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
  const std::string_view address = support::text::trim_whitespace(text);
  // The URL parser drops tabs and line breaks wherever they are, which would
  // join a second line onto the host.
  if (holds_control_character(address)) return support::fail(invalid_cloud_site_text);
  TRY_ASSIGN(auto site, support::url::Url::parse(address));
  if (!is_accepted_site(site)) return support::fail(invalid_cloud_site_text);
  return site;
}

}  // namespace

bool is_accepted_site(const support::url::Url& site) {
  if (!site.username().empty() || site.password()) return false;
  if (site.scheme() == "https") return true;
  if (site.scheme() != "http") return false;
  const auto host = site.host();
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

support::Result<support::url::Url> read_cloud_site(const framework::App& app) {
  TRY_ASSIGN(const std::filesystem::path resources, app.resource_dir());
  TRY_ASSIGN(std::string bytes, support::files::read_regular_file(resources / site_file_resource, site_file_limit));
  TRY_ASSIGN(const std::string text, support::text::require_utf8(std::move(bytes)));
  return site_from_text(text);
}

}  // namespace cloud
