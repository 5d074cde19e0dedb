// The editor scheme's gate, any request address and headers. The input is
// lines: the address first, then one header a line, "name:value" split at
// the first ':'. The gate must let through exactly the requests its contract
// names: an editor-origin address (vanto-editor://localhost or
// http://vanto-editor.localhost, no port, no user name, no password) whose
// first origin header, if any, is one of the two origins byte for byte.

#include "editor_protocol/editor_request_gate.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "support/url/url.hpp"

namespace {

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool editor_origin_address(std::string_view address) {
  const auto url = support::url::Url::parse(address);
  if (!url || url->port() || !url->username().empty() || url->password() || !url->host()) return false;
  return (url->scheme() == "vanto-editor" && *url->host() == "localhost") ||
         (url->scheme() == "http" && *url->host() == "vanto-editor.localhost");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  framework::SchemeRequest request;
  request.method = "GET";
  const std::size_t first_end = text.find('\n');
  request.uri = std::string(text.substr(0, first_end));
  text.remove_prefix(first_end == std::string_view::npos ? text.size() : first_end + 1);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::size_t colon = line.find(':');
    request.headers.push_back({std::string(line.substr(0, colon)),
                               colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1))});
  }

  bool expected = editor_origin_address(request.uri);
  for (const auto& header : request.headers) {
    if (ascii_lower(header.name) != "origin") continue;
    expected =
        expected && (header.value == "vanto-editor://localhost" || header.value == "http://vanto-editor.localhost");
    break;
  }
  fuzz::require(editor_protocol::is_allowed_editor_request(request) == expected,
                "the gate passes exactly the editor origin's requests with a matching first origin header");
  return 0;
}
