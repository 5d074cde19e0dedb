#include "cloud/cloud_site.hpp"

#include <string>
#include <utility>

#include "support/files/read_file.hpp"
#include "support/text/utf8.hpp"
#include "support/text/whitespace.hpp"

namespace cloud {

bool is_accepted_site(const support::url::Url& site) {
  if (site.scheme() == "https") return true;
  if (site.scheme() != "http") return false;
  const auto host = site.host();
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

support::Result<support::url::Url> read_cloud_site(const framework::App& app) {
  TRY_ASSIGN(const std::filesystem::path resources, app.resource_dir());
  TRY_ASSIGN(std::string bytes, support::files::read_file(resources / site_file_resource));
  TRY_ASSIGN(const std::string text, support::text::require_utf8(std::move(bytes)));
  TRY_ASSIGN(auto site, support::url::Url::parse(support::text::trim_whitespace(text)));
  if (!is_accepted_site(site)) return support::fail(invalid_cloud_site_text);
  return site;
}

}  // namespace cloud
