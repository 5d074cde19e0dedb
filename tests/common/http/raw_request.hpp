#pragma once

// An HTTP/1.1 request as the byte-level test servers read it off the wire:
// the request line and header lines in the order received, and a
// Content-Length body. take_request reads one from what a connection has
// delivered so far; both servers read requests with it.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support::http {

struct RawRequest {
  std::string request_line;               // "GET /path HTTP/1.1"
  std::vector<std::string> header_lines;  // "Name: value", as received
  std::string body;
  std::size_t on_connection = 1;  // 1 for the first request its connection carried
  // How long its connection lay idle before it, by the server's clock: from
  // the previous answer sent on the connection to this request's first
  // byte. Zero for a connection's first request.
  std::chrono::steady_clock::duration idle_before{};

  // The value of the first header line with this name (ASCII
  // case-insensitive), without surrounding blanks.
  std::optional<std::string> header(std::string_view name) const;
};

// The first whole request at the front of `received` (its head, then as
// many body bytes as its Content-Length says), taken out of it; nothing,
// and `received` as it was, while the request is not all there.
std::optional<RawRequest> take_request(std::string& received);

}  // namespace test_support::http
