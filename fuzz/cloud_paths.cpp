// The cloud router's reading of a blob path, any project uid and any path
// rest: "<uid>\n<rest after the blob prefix>", or the rest alone for a web
// view that shows no project. An image request comes out exactly when the
// uid is valid and the rest is "[redirect/ or proxy/]<signed id>/<file
// name>" with both non-empty and no further "/"; it is then a bare GET of
// the image path under the scheme's origin whose query decodes back to the
// uid and the signed id as the path held it. Splitting at the first "/"
// must give back the text around it.

#include "cloud/cloud_paths.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cloud/cloud_exchange.hpp"
#include "fuzz_check.hpp"
#include "support/url/url.hpp"

namespace {

bool valid_uid(std::string_view uid) {
  return !uid.empty() && uid.size() <= 64 && std::ranges::all_of(uid, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::string form_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) && hex_value(text[i + 2])) {
      out += static_cast<char>(*hex_value(text[i + 1]) * 16 + *hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> form_pairs(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    pairs.emplace_back(form_decoded(pair.substr(0, eq)),
                       eq == std::string_view::npos ? std::string() : form_decoded(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) return pairs;
    query.remove_prefix(amp + 1);
  }
}

// The signed id the contract reads from `rest`, when the rest is well formed.
std::optional<std::string_view> expected_signed_id(std::string_view rest) {
  if (rest.starts_with("redirect/")) {
    rest.remove_prefix(9);
  } else if (rest.starts_with("proxy/")) {
    rest.remove_prefix(6);
  }
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  const std::string_view name = rest.substr(slash + 1);
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  return rest.substr(0, slash);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<std::string_view> uid;
  std::string_view rest = text;
  if (const std::size_t line_feed = text.find('\n'); line_feed != std::string_view::npos) {
    uid = text.substr(0, line_feed);
    rest = text.substr(line_feed + 1);
  }

  if (const auto split = cloud::split_at_first_slash(rest)) {
    fuzz::require(split->first.find('/') == std::string_view::npos &&
                      std::string(split->first) + "/" + std::string(split->second) == rest,
                  "a split at the first slash gives back the text around it");
  } else {
    fuzz::require(rest.find('/') == std::string_view::npos, "only a text without a slash has no split");
  }

  const auto request = cloud::blob_image_request(rest, uid);
  const auto signed_id = expected_signed_id(rest);
  const bool expected = uid && valid_uid(*uid) && signed_id;
  fuzz::require(request.has_value() == expected, "an image request exactly for a valid uid and a well-formed rest");
  if (!request) return 0;

  fuzz::require(request->method == "GET" && request->headers.empty() && request->body.empty(),
                "the image request is a bare GET");
  const auto url = support::url::Url::parse(request->uri);
  fuzz::require(url && url->href() == request->uri,
                "the image request's address is a URL written as the parser writes it");
  fuzz::require(url->origin() == "null" && url->scheme() == "vanto-cloud" && url->host() == "localhost" &&
                    url->path() == cloud::image_path && url->query().has_value() && !url->fragment(),
                "the image request asks for the image path under the scheme's origin");
  const std::vector<std::pair<std::string, std::string>> wanted = {{"uid", std::string(*uid)},
                                                                   {"signed_id", std::string(*signed_id)}};
  fuzz::require(form_pairs(*url->query()) == wanted, "the query carries the uid and the signed id as written");
  return 0;
}
