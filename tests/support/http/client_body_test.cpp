// Taking a response body under a size limit, and handing it to a sink.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/http/direct_client.hpp"
#include "common/http/raw_loopback_server.hpp"
#include "support/http/client.hpp"

namespace support::http {
namespace {

using test_support::http::raw_response;
using test_support::http::RawLoopbackServer;
using test_support::http::RawRequest;

using test_support::http::direct_client;
using test_support::http::plain_request;

// A chunked response of pieces shorter than 16 bytes.
std::string chunked(const std::vector<std::string>& pieces) {
  // The header says chunked, so there is no Content-Length. Each piece then goes out as its size,
  // its data and a CRLF, and "0\r\n\r\n" ends the body. Only the limit can stop the client early.
  std::string response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // The size of a piece indexes the hex digit string to give its one-digit chunk length, which is
  // why pieces must stay shorter than 16 bytes. For example, "012345" becomes "6\r\n012345\r\n".
  for (const std::string& piece : pieces) response += "0123456789abcdef"[piece.size()] + ("\r\n" + piece + "\r\n");
  return response + "0\r\n\r\n";
}

// What one exchange handed over, and how.
struct Received {
  Result<Response> response;
  std::string sunk;  // what reached the sink
  int sink_calls = 0;
  std::uint64_t reported = 0;  // bytes reported to the progress callback
};

Received receive(const Client& client, const Request& sent, std::optional<std::uint64_t> max_bytes, bool to_sink,
                 std::string too_large_text = "too long") {
  // The response starts as the failure "not sent" because Result needs a value before send fills
  // it in. The counts start at zero so that each exchange is measured alone.
  Received received{.response = fail("not sent"), .sunk = {}, .sink_calls = 0, .reported = 0};
  // The limit and its error text go with this receiver, so they hold for this one send only. With
  // no sink set, the body stays in Response::body.
  BodyReceiver receiver{.max_bytes = max_bytes, .too_large_text = std::move(too_large_text), .sink = {}};
  if (to_sink) {
    // Every piece is counted and appended. Returning ok() lets the transfer go on; the sink test
    // below shows that a failure here stops it.
    receiver.sink = [&](std::string_view piece) {
      ++received.sink_calls;
      received.sunk += piece;
      return ok();
    };
  }
  // The byte counts of all progress calls are summed. The second argument, an optional total, is
  // ignored.
  const Progress progress{
      .on_chunk = [&](std::size_t bytes, std::optional<std::uint64_t>) { received.reported += bytes; }};
  // The lambdas capture `received` by reference. This is sound only because send has returned
  // before `received` is handed back.
  received.response = client.send(sent, receiver, progress);
  return received;
}

// The cases' bodies are 10 or 11 bytes long, so they fall exactly at the limit or one byte past
// it.
constexpr std::uint64_t limit = 10;

TEST(ClientBodyLimit, TakesABodyUpToTheLimitAndCutsOffAnyMore) {
  struct Case {
    std::string name;
    std::string method;
    std::string response;  // as written on the wire
    std::string body;      // what it carries
    bool refused;
    bool refused_before_body;  // its Content-Length already says too much
  };
  // A Content-Length over 10 is refused before any body byte is handed on. A chunked or
  // connection-ended body is only found too long as it arrives. HEAD announces 100 bytes that
  // never come, so it is not refused.
  const std::vector<Case> cases = {
      {"as long as the limit", "GET", raw_response(200, {}, "0123456789"), "0123456789", false, false},
      {"announced one byte past the limit", "GET", raw_response(200, {}, "0123456789A"), "0123456789A", true, true},
      {"announced far past the limit", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n0123", "0123",
       true, true},
      {"chunked up to the limit", "GET", chunked({"012345", "6789"}), "0123456789", false, false},
      {"chunked past the limit", "GET", chunked({"012345", "6789A"}), "0123456789A", true, false},
      {"ended by the connection, past the limit", "GET", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n0123456789A",
       "0123456789A", true, false},
      {"a HEAD answer that announces more", "HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", "", false, false},
  };
  for (const Case& c : cases) {
    // The server writes the case's bytes for every request. A fresh server and client per case
    // keep a kept connection from carrying over between cases.
    RawLoopbackServer server([&](const RawRequest&) { return c.response; });
    const auto client = direct_client();
    // Both modes share one client, so the second exchange also shows that the first left no state
    // behind on it.
    for (const bool to_sink : {false, true}) {
      SCOPED_TRACE(c.name + (to_sink ? ", into a sink" : ", in memory"));
      const Received received = receive(*client, plain_request(c.method, server.url("/")), limit, to_sink);
      if (c.refused) {
        ASSERT_FALSE(received.response.has_value());
        EXPECT_EQ(received.response.error(), "too long");
        // A body refused part-way may already have handed over some bytes, but never more than the
        // limit.
        EXPECT_LE(received.sunk.size(), limit);
        EXPECT_LE(received.reported, limit);
        if (c.refused_before_body) {
          EXPECT_EQ(received.sink_calls, 0);
          EXPECT_EQ(received.reported, 0U);
        }
      } else {
        ASSERT_TRUE(received.response.has_value()) << received.response.error();
        EXPECT_EQ(received.response->status, 200);
        EXPECT_EQ(to_sink ? received.sunk : received.response->body, c.body);
        EXPECT_EQ(received.reported, c.body.size());
        if (to_sink) {
          // With a sink, the body goes only to the sink and the response's own body stays empty.
          EXPECT_EQ(received.response->body, "");
        }
      }
    }
  }
}

TEST(ClientBodyLimit, NamesTheLimitWhenTheCallerGaveNoTextAndHoldsForOneExchangeOnly) {
  RawLoopbackServer server([](const RawRequest&) { return raw_response(200, {}, "0123456789A"); });
  const auto client = direct_client();
  // An empty text makes the client name the limit itself, so a limit of 10 gives "larger than 10
  // bytes".
  const Received received = receive(*client, plain_request("GET", server.url("/")), limit, false, "");
  ASSERT_FALSE(received.response.has_value());
  EXPECT_EQ(received.response.error(), "The response body is larger than 10 bytes.");

  // The next exchange of the client, on the same transfer handle, has no limit.
  const auto whole = client->send(plain_request("GET", server.url("/")));
  ASSERT_TRUE(whole.has_value()) << whole.error();
  EXPECT_EQ(whole->body, "0123456789A");
}

TEST(ClientBodySink, TakesTheBodyPieceByPieceAndStopsAtItsError) {
  std::string body;
  // The body is 400000 bytes cycling through a to z. It is long enough to arrive in several
  // pieces, and any lost or reordered piece shows up in the comparison.
  for (int i = 0; i < 400'000; ++i) body.push_back(static_cast<char>('a' + i % 26));
  RawLoopbackServer server([&](const RawRequest&) { return raw_response(200, {}, body); });
  const auto client = direct_client();

  const Received whole = receive(*client, plain_request("GET", server.url("/")), std::nullopt, true);
  ASSERT_TRUE(whole.response.has_value()) << whole.response.error();
  // EXPECT_TRUE with a short message keeps a failure from printing two 400000-byte strings.
  EXPECT_TRUE(whole.sunk == body) << "the sink got other bytes than were sent";
  EXPECT_GT(whole.sink_calls, 1);
  EXPECT_EQ(whole.reported, body.size());

  std::string sunk;
  int calls = 0;
  std::uint64_t reported = 0;
  // The first piece is kept. The second returns the error before it is appended, so `sunk` holds
  // exactly one piece.
  const BodyReceiver failing{.max_bytes = std::nullopt, .too_large_text = {}, .sink = [&](std::string_view piece) {
                               if (++calls == 2) return Status(fail("The disk is full."));
                               sunk += piece;
                               return ok();
                             }};
  const auto response =
      client->send(plain_request("GET", server.url("/")), failing,
                   {.on_chunk = [&](std::size_t bytes, std::optional<std::uint64_t>) { reported += bytes; }});
  ASSERT_FALSE(response.has_value());
  // The sink's failure text becomes the error of the whole exchange.
  EXPECT_EQ(response.error(), "The disk is full.");
  EXPECT_EQ(calls, 2);
  // Progress reported only the piece the sink accepted, not the piece it refused.
  EXPECT_EQ(reported, sunk.size());
  EXPECT_TRUE(body.starts_with(sunk));
}

}  // namespace
}  // namespace support::http
