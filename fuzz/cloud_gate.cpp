// A request any web view makes under the vanto-cloud scheme: the requester's
// label, method, address, headers, the address the web view shows, which of
// a few signed-in sites the session holds, and the body (the rest), taken
// with FuzzedDataProvider. It goes through the gate and the router's
// decision up to the point where a file would be read or the cloud service
// asked, and the outgoing request is built as it would be sent.
//
// The gate passes exactly a cloud web view's request to the cloud origin
// whose first origin header, if any, is one of its two forms. What passes
// becomes one of: the page's own request for the service, only for a
// forwarded API path, with its method, query, headers and body; a bare 404
// for any other method than GET, or a blob image path of a web view that
// shows no project or a malformed rest; a GET of exactly the image path; or
// the editor's file of the path, whose name stays in the editor-assets
// folder. The path every decision is made on is the one the site's address
// would take (a backslash is a separator there and not in the scheme's own
// address): a forwarded request is sent to exactly the path it matched,
// which is in the table, and a request that was not forwarded would not
// have reached a table path either. An outgoing request goes to the
// signed-in site's origin, never to a host from the page, with the path it
// was given or not at all, the page's query, method and body, the
// credential and accept first, and of the page's headers only the forwarded
// ones, once each. A table path is forwarded only when every reading a
// lenient peer could make of it, in each order of steps such a peer may take
// (the readers below), falls in the same row. A table path is refused, with a
// bare 404 whatever the method, only when it holds "%" or ";": every reader
// keeps any other in its row.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cloud/bearer_credential.hpp"
#include "cloud/cloud_exchange.hpp"
#include "cloud/cloud_paths.hpp"
#include "cloud/cloud_request_gate.hpp"
#include "cloud/cloud_route.hpp"
#include "cloud/editor_file_name.hpp"
#include "fuzz_check.hpp"
#include "support/url/url.hpp"

namespace {

using support::url::Url;

constexpr std::array<std::string_view, 4> labels = {"cloud-abc", "cloud-", "editor-1", "launcher"};
constexpr std::array<std::string_view, 6> methods = {"GET", "POST", "PUT", "DELETE", "HEAD", "get"};
constexpr std::array<std::string_view, 12> header_names = {"origin",
                                                           "Origin",
                                                           "ORIGIN",
                                                           "content-type",
                                                           "X-Vanto-Drafts",
                                                           "x-window-id",
                                                           "x-component-schema-version",
                                                           "if-match",
                                                           "authorization",
                                                           "accept",
                                                           "host",
                                                           "cookie"};
constexpr std::array<std::string_view, 4> sites = {"https://cloud.vanto.example/",
                                                   "https://cloud.vanto.example:8443/app/?q=1#top",
                                                   "http://127.0.0.1:3000/", "http://[::1]:8080/"};
constexpr std::array<std::string_view, 5> forwarded_headers = {"content-type", "x-vanto-drafts", "x-window-id",
                                                               "x-component-schema-version", "if-match"};
constexpr std::string_view token = "0123456789abcdef";

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string picked(FuzzedDataProvider& input, const auto& choices) {
  const std::size_t choice = input.ConsumeIntegralInRange<std::size_t>(0, choices.size());
  return choice < choices.size() ? std::string(choices[choice]) : input.ConsumeRandomLengthString(64);
}

bool cloud_origin_address(std::string_view address) {
  const auto url = Url::parse(address);
  if (!url || url->port() || !url->username().empty() || url->password() || !url->host()) return false;
  return (url->scheme() == "vanto-cloud" && *url->host() == "localhost") ||
         (url->scheme() == "http" && *url->host() == "vanto-cloud.localhost");
}

bool expected_to_pass(std::string_view label, const framework::SchemeRequest& request) {
  if (!label.starts_with("cloud-") || !cloud_origin_address(request.uri)) return false;
  for (const auto& header : request.headers) {
    if (ascii_lower(header.name) != "origin") continue;
    return header.value == "vanto-cloud://localhost" || header.value == "http://vanto-cloud.localhost";
  }
  return true;
}

// The rule of the table a path matches, as a number; 0 for none.
int table_row(std::string_view path) {
  if (path == "/desktop/client/fonts") return 1;
  if (path == "/desktop/client/font_ticket") return 2;
  if (path.starts_with("/fonts/")) return 3;
  if (path.starts_with("/glyphs")) return 4;
  if (path.starts_with("/designer/")) return 5;
  if (path.starts_with("/api/charsets")) return 6;
  return 0;
}

bool forwarded_path(std::string_view path) { return table_row(path) != 0; }

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::string decoded_once(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%' && at + 2 < text.size() && hex_digit(text[at + 1]) && hex_digit(text[at + 2])) {
      out += static_cast<char>(*hex_digit(text[at + 1]) * 16 + *hex_digit(text[at + 2]));
      at += 2;
    } else {
      out += text[at];
    }
  }
  return out;
}

// How peers between the shell and the service read a path, each order of
// steps a reader of its own, written apart from the router so that the two
// can disagree. A peer may decode 0 to 8 times; drop each segment's ";"
// parameters after any number of those decodings, or after each one; take
// "\" for "/" or keep it inside its segment; resolve dot segments after
// every decoding (a chain of peers, each normalizing) or once at the end;
// and merge "//" or keep the empty segment.
struct PeerOrder {
  int parameters_after;  // decodings before ";" parameters are dropped; -1: after each one
  bool backslash_separates;
  bool resolves_each_time;
  bool merges_slashes;
};

// "/a;x/b;y=1" is "/a/b".
std::string without_parameters(std::string_view text) {
  std::string kept;
  bool in_parameters = false;
  for (const char c : text) {
    if (c == '/') in_parameters = false;
    if (c == ';') in_parameters = true;
    if (!in_parameters) kept += c;
  }
  return kept;
}

// Dot segments resolved, ".." never above the root; a final "." or ".."
// leaves a final "/".
std::string with_dots_resolved(std::string_view text, bool merges_slashes) {
  if (text.starts_with('/')) text.remove_prefix(1);
  std::vector<std::string_view> path;
  while (true) {
    const std::size_t slash = text.find('/');
    const bool last = slash == std::string_view::npos;
    const std::string_view name = text.substr(0, slash);
    if (name == "..") {
      if (!path.empty()) path.pop_back();
      if (last) path.emplace_back();
    } else if (name == ".") {
      if (last) path.emplace_back();
    } else if (!name.empty() || last || !merges_slashes) {
      path.push_back(name);
    }
    if (last) break;
    text.remove_prefix(slash + 1);
  }
  std::string resolved;
  for (const std::string_view name : path) {
    resolved += '/';
    resolved += name;
  }
  return resolved.empty() ? "/" : resolved;
}

// Whether the peers of one order, whichever number of decodings up to `most`
// they make, all find `path` in `row`.
bool peers_keep_row(std::string_view path, int row, int most, const PeerOrder& order) {
  std::string text(path);
  for (int done = 0; done <= most; ++done) {
    if (order.backslash_separates) std::ranges::replace(text, '\\', '/');
    if (order.parameters_after == -1 || order.parameters_after == done) text = without_parameters(text);
    // The peer that decodes `done` times reads this; a peer that drops
    // parameters later decodes more often.
    if (order.parameters_after <= done) {
      std::string read = with_dots_resolved(text, order.merges_slashes);
      if (table_row(read) != row) return false;
      if (order.resolves_each_time) text = std::move(read);
    }
    if (order.resolves_each_time && order.parameters_after > done)
      text = with_dots_resolved(text, order.merges_slashes);
    text = decoded_once(text);
  }
  return true;
}

// Whether every peer's reading of `path` falls in the row the router matched.
// Past the decoding after which the path stops changing no peer reads it
// otherwise, but for one more step: dot segments resolved before parameters
// are dropped.
bool read_alike_by_lenient_peers(std::string_view path) {
  const int row = table_row(path);
  int settled = 0;
  for (std::string text(path); settled < 8; ++settled) {
    std::string further = decoded_once(text);
    if (further == text) break;
    text = std::move(further);
  }
  const int most = std::min(8, settled + 1);
  for (int parameters_after = -1; parameters_after <= most; ++parameters_after)
    for (const bool backslash_separates : {false, true})
      for (const bool resolves_each_time : {false, true})
        for (const bool merges_slashes : {false, true})
          if (!peers_keep_row(path, row, most,
                              {parameters_after, backslash_separates, resolves_each_time, merges_slashes}))
            return false;
  return true;
}

const support::http::Header* first_named(const std::vector<support::http::Header>& headers, std::string_view name) {
  for (const auto& header : headers)
    if (ascii_lower(header.name) == name) return &header;
  return nullptr;
}

// Where the page's path would land if it were set on the site's address as
// it stands.
std::string site_reading(const Url& site, std::string_view page_path) {
  Url target = site;
  target.set_path(page_path);
  return std::string(target.path());
}

// The outgoing request for `request`, which the router made; gives the
// path it goes to.
std::string check_outgoing(const Url& site, const framework::SchemeRequest& request) {
  const auto outgoing = cloud::outgoing_cloud_request(site, token, request);
  fuzz::require(outgoing.has_value(), "a request the router sends has an address the site reads as it is");
  const auto sent_to = Url::parse(outgoing->url);
  fuzz::require(sent_to && sent_to->href() == outgoing->url, "the outgoing address is a URL as the parser writes it");
  fuzz::require(sent_to->origin() == site.origin() && sent_to->host() == site.host() &&
                    sent_to->port() == site.port() && sent_to->username().empty() && !sent_to->password(),
                "an outgoing request goes to the signed-in site's origin");

  const auto requested = Url::parse(request.uri);
  // An http or https address's query writes "'" as "%27", where the page's
  // own scheme keeps it. The site's fragment stays; the transport never sends
  // a fragment.
  std::optional<std::string> query;
  if (const auto page_query = requested->query()) {
    query.emplace();
    for (const char c : *page_query) *query += c == '\'' ? std::string("%27") : std::string(1, c);
  }
  fuzz::require(sent_to->query() == query && sent_to->fragment() == site.fragment(),
                "the page's query goes in place of the site's");
  fuzz::require(sent_to->path() == requested->path(), "the request's path goes as it is");
  fuzz::require(outgoing->method == request.method && outgoing->body == request.body,
                "the page's method and body go unchanged");

  const auto& headers = outgoing->headers;
  fuzz::require(headers.size() >= 2 && headers[0].name == "authorization" &&
                    headers[0].value == cloud::bearer_credential(token) && headers[1].name == "accept" &&
                    headers[1].value == "application/json",
                "the credential and accept come first, whatever the page sent");
  std::size_t at = 2;
  for (const std::string_view name : forwarded_headers) {
    const auto* given = first_named(request.headers, name);
    if (given == nullptr) continue;
    fuzz::require(at < headers.size() && headers[at].name == name && headers[at].value == given->value,
                  "each forwarded header goes once, with the page's first value, in its place");
    ++at;
  }
  fuzz::require(at == headers.size(), "no other header of the page's goes");
  return std::string(sent_to->path());
}

// The exchange itself, given the page's request as it came: it sends the
// page's path, or nothing when the site would read that path otherwise.
void check_exchange_keeps_the_path(const Url& site, const framework::SchemeRequest& request) {
  const auto outgoing = cloud::outgoing_cloud_request(site, token, request);
  const auto requested = Url::parse(request.uri);
  if (!requested) return;
  const bool read_alike = site_reading(site, requested->path()) == requested->path();
  fuzz::require(outgoing.has_value() == read_alike,
                "the exchange refuses exactly a path the site would read otherwise");
  if (outgoing) {
    fuzz::require(Url::parse(outgoing->url)->path() == requested->path(), "the exchange sends the path it was given");
  } else {
    fuzz::require(outgoing.error() == cloud::site_reads_path_otherwise_text, "the exchange says why it sends nothing");
  }
}

void check_editor_file(std::string_view path) {
  const auto name = cloud::editor_file_name(path);
  if (!name) return;
  const std::string& relative = name->relative;
  fuzz::require(!relative.empty() && !name->content_type.empty(), "an editor file has a name and a content type");
  std::string_view rest = relative;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    fuzz::require(!segment.empty() && segment.front() != '.' &&
                      std::ranges::all_of(segment,
                                          [](char c) {
                                            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                                   (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
                                          }),
                  "an editor file's segments are plain names");
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  const std::filesystem::path folder = "/assets";
  const std::string resolved = (folder / relative).lexically_normal().native();
  fuzz::require(resolved.starts_with("/assets/"), "an editor file stays in the editor-assets folder");
  if (relative == cloud::editor_page_file) return;
  fuzz::require(relative == path.substr(path.find_first_not_of('/')), "any other file is the path without its slashes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string label = picked(input, labels);
  framework::SchemeRequest request;
  request.method = picked(input, methods);
  request.uri = input.ConsumeRandomLengthString(512);
  const int header_count = input.ConsumeIntegralInRange(0, 5);
  for (int i = 0; i < header_count; ++i) {
    std::string name = picked(input, header_names);
    request.headers.push_back({std::move(name), input.ConsumeRandomLengthString(128)});
  }
  const std::string shown = input.ConsumeRandomLengthString(256);
  const auto site = Url::parse(sites[input.ConsumeIntegralInRange<std::size_t>(0, sites.size() - 1)]);
  request.body = input.ConsumeRemainingBytesAsString();

  const bool passes = cloud::is_allowed_cloud_request(label, request);
  fuzz::require(passes == expected_to_pass(label, request),
                "the gate passes exactly a cloud web view's requests to the cloud origin with a matching first origin");
  if (!passes) return 0;

  check_exchange_keeps_the_path(*site, request);
  const auto page_address = Url::parse(request.uri);
  const std::string path = site_reading(*site, page_address->path());
  const auto route = cloud::route_cloud_request(request);
  if (const auto* service = std::get_if<cloud::ServiceCloudRequest>(&route)) {
    const auto& forwarded = service->request;
    const auto matched = Url::parse(forwarded.uri);
    fuzz::require(matched && cloud_origin_address(forwarded.uri) && matched->path() == path &&
                      matched->query() == page_address->query() && !matched->fragment(),
                  "a forwarded request carries the path as the site reads it and the page's query");
    fuzz::require(
        forwarded.method == request.method && forwarded.body == request.body &&
            std::ranges::equal(forwarded.headers, request.headers,
                               [](const auto& x, const auto& y) { return x.name == y.name && x.value == y.value; }),
        "a forwarded request keeps the page's method, headers and body");
    const std::string sent = check_outgoing(*site, forwarded);
    fuzz::require(sent == matched->path() && forwarded_path(sent),
                  "a forwarded request is sent to exactly the path it matched, a path of the table");
    fuzz::require(read_alike_by_lenient_peers(sent),
                  "a forwarded path stays in its row however a lenient peer reads it");
  } else if (const auto* refused = std::get_if<cloud::RefusedCloudRequest>(&route)) {
    const bool other_method = request.method != "GET" && !forwarded_path(path);
    const bool may_be_read_otherwise = forwarded_path(path) && path.find_first_of("%;") != std::string::npos;
    fuzz::require(refused->status == 404 && (other_method || may_be_read_otherwise),
                  "only another method than GET, or a table path with \"%\" or \";\", is refused here, with a 404");
  } else if (const auto* blob = std::get_if<cloud::BlobImageRest>(&route)) {
    fuzz::require(
        request.method == "GET" && !forwarded_path(path) && path == std::string(cloud::blob_prefix) + blob->rest,
        "a blob rest is what follows the blob prefix of a GET");
    auto shown_url = Url::parse(shown);
    const auto image =
        cloud::route_blob_image(blob->rest, shown_url ? std::optional(std::move(*shown_url)) : std::nullopt);
    if (const auto* refusal = std::get_if<cloud::RefusedCloudRequest>(&image)) {
      fuzz::require(refusal->status == 404, "a blob without an image is a 404");
    } else {
      const auto& get = std::get<cloud::ServiceCloudRequest>(image).request;
      const auto asked = Url::parse(get.uri);
      fuzz::require(asked && cloud_origin_address(get.uri) && asked->path() == cloud::image_path &&
                        get.method == "GET" && get.headers.empty() && get.body.empty(),
                    "a blob becomes a bare GET of exactly the image path");
      fuzz::require(check_outgoing(*site, get) == cloud::image_path, "a blob's outgoing path stays the image path");
    }
  } else {
    const auto& file = std::get<cloud::EditorFileRequest>(route);
    fuzz::require(
        request.method == "GET" && !forwarded_path(path) && !path.starts_with(cloud::blob_prefix) && file.path == path,
        "the editor's files answer the remaining GETs, by the path as the site reads it");
    check_editor_file(file.path);
  }
  return 0;
}
