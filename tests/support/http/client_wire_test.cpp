// What the client writes and reads on the wire, seen by a byte-level server.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/http/direct_client.hpp"
#include "common/http/loopback_server.hpp"
#include "common/http/raw_loopback_server.hpp"
#include "support/http/client.hpp"

namespace support::http {
namespace {

using test_support::http::raw_response;
using test_support::http::RawLoopbackServer;
using test_support::http::RawRequest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

using test_support::http::direct_client;

std::vector<std::string> lines_other_than(const RawRequest& request, std::vector<std::string> skipped_names) {
  std::vector<std::string> kept;
  for (const std::string& line : request.header_lines) {
    bool skip = false;
    for (const std::string& name : skipped_names) skip = skip || line.starts_with(name + ":");
    if (!skip) kept.push_back(line);
  }
  return kept;
}

// One row of the method table. A content_length of nullopt means the server must see no
// Content-Length line at all, while "0" means an empty body must still be announced.
struct MethodCase {
  std::string method;
  std::string body;
  std::optional<std::string> content_length;  // as the server must see it
};

// googletest calls this to print the parameter in failure messages instead of its raw bytes.
void PrintTo(const MethodCase& given, std::ostream* out) {
  *out << given.method << " with body \"" << given.body << '"';
}

class ClientMethods : public ::testing::TestWithParam<MethodCase> {};

// Each row sends one request with no caller headers. The server must then see the method unchanged
// in the request line, the body, the expected Content-Length, a Host header and only one line
// besides.
TEST_P(ClientMethods, SendsTheMethodAndBodyAsGivenWithoutExtraHeaders) {
  const MethodCase& given = GetParam();
  RawLoopbackServer server([](const RawRequest& request) {
    // A HEAD answer announces a body that never follows.
    if (request.request_line.starts_with("HEAD ")) return std::string("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
    // Every method other than HEAD gets a five-byte body.
    return raw_response(200, {}, "reply");
  });
  const auto client = direct_client();

  // The caller adds no headers here, so every line the server records comes from the client
  // itself.
  const auto response =
      client->send({.method = given.method, .url = server.url("/dav/item"), .headers = {}, .body = given.body});

  ASSERT_TRUE(response.has_value()) << response.error();
  EXPECT_EQ(response->status, 200);
  // For HEAD the body must be empty even though the answer announced Content-Length 5. The send
  // returning at all shows the client did not wait for those bytes.
  EXPECT_EQ(response->body, given.method == "HEAD" ? "" : "reply");
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].request_line, given.method + " /dav/item HTTP/1.1");
  EXPECT_EQ(seen[0].body, given.body);
  // header() gives an optional, so comparing it with nullopt checks that the line was absent.
  EXPECT_EQ(seen[0].header("Content-Length"), given.content_length);
  // Host carries the loopback address and the port the server listens on.
  EXPECT_EQ(seen[0].header("Host"), "127.0.0.1:" + std::to_string(server.port()));
  // With no Accept given, the usual default; nothing else of libcurl's own.
  EXPECT_THAT(lines_other_than(seen[0], {"Host", "Content-Length"}), ElementsAre("Accept: */*"));
}

// Each method appears at most once with a body and once without, so the generated names stay
// unique, as googletest requires.
INSTANTIATE_TEST_SUITE_P(
    AnyToken, ClientMethods,
    ::testing::Values(MethodCase{"GET", "", std::nullopt}, MethodCase{"POST", "", "0"},
                      MethodCase{"POST", "a=1&b=2", "7"}, MethodCase{"PUT", "data", "4"}, MethodCase{"PUT", "", "0"},
                      MethodCase{"PATCH", "", "0"}, MethodCase{"DELETE", "", std::nullopt},
                      MethodCase{"DELETE", "x", "1"}, MethodCase{"OPTIONS", "", std::nullopt},
                      MethodCase{"HEAD", "", std::nullopt}, MethodCase{"PROPFIND", "<propfind/>", "11"},
                      MethodCase{"X-CUSTOM", "", std::nullopt}, MethodCase{"GET", "query body", "10"}),
    [](const ::testing::TestParamInfo<MethodCase>& test) {
      // For example, {"X-CUSTOM", ""} gives "X-CUSTOM_empty", and the loop below turns it into
      // "X_CUSTOM_empty".
      std::string name = test.param.method + (test.param.body.empty() ? "_empty" : "_with_body");
      // googletest accepts only letters, digits and underscores in parameter names.
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

// Headers must go out in the caller's order, with names in their own case, a repeated name sent
// twice and empty or blank values kept. The 1.5 MB body must arrive byte for byte, and no Expect
// line may appear.
TEST(ClientRequestHeaders, GoOutInTheGivenOrderWithALargeBinaryBodyAndNoExpect) {
  RawLoopbackServer server([](const RawRequest&) { return raw_response(204, {}, ""); });
  const auto client = direct_client();
  // Every byte value, NULs included, and past the size where libcurl would
  // otherwise ask for 100-continue.
  std::string body;
  // 7 shares no factor with 256, so every run of 256 consecutive i yields each byte value once.
  // For example, i = 0 gives 0 and i = 37 gives 259 % 256 = 3.
  for (int i = 0; i < 1'500'000; ++i) body.push_back(static_cast<char>((i * 7) % 256));
  // The list includes a repeated X-First, a lower-case name, an empty value and a value of only
  // spaces.
  const std::vector<Header> headers = {{"X-First", "1"},      {"Accept", "application/json"},
                                       {"x-lower-case", "v"}, {"X-Empty", ""},
                                       {"X-Blank", "  "},     {"Content-Type", "application/octet-stream"},
                                       {"X-First", "again"}};

  const auto response =
      client->send({.method = "POST", .url = server.url("/upload"), .headers = headers, .body = body});

  ASSERT_TRUE(response.has_value()) << response.error();
  EXPECT_EQ(response->status, 204);
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1U);
  // Both blank values are expected with nothing after the colon, and the second X-First is
  // expected last. An Expect line or any other added header would make the list longer and fail.
  EXPECT_THAT(lines_other_than(seen[0], {"Host", "Content-Length"}),
              ElementsAre("X-First: 1", "Accept: application/json", "x-lower-case: v",
                          "X-Empty:", "X-Blank:", "Content-Type: application/octet-stream", "X-First: again"));
  // The announced length is the decimal size of the body, here "1500000".
  EXPECT_EQ(seen[0].header("Content-Length"), std::to_string(body.size()));
  // EXPECT_TRUE with == is used so that a mismatch prints this short text rather than two 1.5 MB
  // strings.
  EXPECT_TRUE(seen[0].body == body) << "the body differs from what was sent";
}

// With default_accept off, a request without Accept gets none. A caller's Accept, even in lower
// case, goes out as given.
TEST(ClientRequestHeaders, WithoutTheDefaultAcceptOnlyTheCallersAcceptGoesOut) {
  // The server closes each connection after its answer and says so: a POST
  // sent on a kept connection the server had closed is never sent again.
  RawLoopbackServer server([](const RawRequest&) { return raw_response(204, {"Connection: close"}, ""); });
  // create returns a result that can hold an error. This one uses no proxy, no time limit, no
  // added certificates and up to 16 idle connections.
  auto client = Client::create({.proxy = ProxyMode::none,
                                .total_time_limit = {},
                                .trusted_certificates = {},
                                .max_idle_connections = 16,
                                .default_accept = false});
  ASSERT_TRUE(client) << client.error();

  // The first POST has no headers. The second has only a lower-case accept.
  for (const std::vector<Header>& headers : {std::vector<Header>{}, std::vector<Header>{{"accept", "text/css"}}}) {
    const auto response = (*client)->send({.method = "POST", .url = server.url("/"), .headers = headers, .body = "x"});
    ASSERT_TRUE(response.has_value()) << response.error();
  }
  const auto seen = server.requests();
  // Two requests recorded means each POST reached the server exactly once.
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_THAT(lines_other_than(seen[0], {"Host", "Content-Length"}), ::testing::IsEmpty());
  EXPECT_THAT(lines_other_than(seen[1], {"Host", "Content-Length"}), ElementsAre("accept: text/css"));
}

// The server sends a 103 interim head and then the final 200. Only the final head's fields may
// reach the response, in the order received, with the repeated Set-Cookie kept twice.
TEST(ClientResponse, KeepsOnlyTheFinalHeadWithRepeatedFieldsInOrder) {
  RawLoopbackServer server([](const RawRequest&) {
    return std::string(
        "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n"
        "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nx-order: first\r\nSet-Cookie: b=2\r\nContent-Length: 4\r\n\r\n"
        "body");
  });
  const auto client = direct_client();

  const auto response = client->send({.method = "GET", .url = server.url("/"), .headers = {}, .body = {}});

  ASSERT_TRUE(response.has_value()) << response.error();
  EXPECT_EQ(response->status, 200);
  // The Link field from the 103 head must not appear.
  EXPECT_THAT(response->headers, ElementsAre(Header{"Set-Cookie", "a=1"}, Header{"x-order", "first"},
                                             Header{"Set-Cookie", "b=2"}, Header{"Content-Length", "4"}));
  EXPECT_EQ(response->body, "body");
}

// A gzip-encoded body must come back as the bytes received, and the client must not send
// Accept-Encoding.
TEST(ClientResponse, ReturnsEncodedBodiesUndecoded) {
  // The length is passed explicitly because the literal contains NUL bytes, and the string would
  // otherwise end at the first of them.
  const std::string compressed("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x4b\x04\x00\x43\xbe\xb7\xe8\x01\x00\x00\x00",
                               21);  // gzip of "a"
  RawLoopbackServer server(
      [&](const RawRequest&) { return raw_response(200, {"Content-Encoding: gzip"}, compressed); });
  const auto client = direct_client();

  const auto response = client->send({.method = "GET", .url = server.url("/"), .headers = {}, .body = {}});

  ASSERT_TRUE(response.has_value()) << response.error();
  // The comparison is against the compressed bytes, so any decoding done by the client fails the
  // test.
  EXPECT_TRUE(response->body == compressed);
  EXPECT_EQ(server.requests().at(0).header("Accept-Encoding"), std::nullopt);
}

// One on_chunk call: how many bytes it delivered and the total length the client reported then, or
// nullopt when none was known.
struct Chunk {
  std::size_t bytes;
  std::optional<std::uint64_t> content_length;
};

// Only the sum of the chunk sizes is checked, because how the 11 bytes split across callbacks is
// not fixed.
TEST(ClientProgress, ReportsEachChunkWithoutALengthForChunkedBodies) {
  RawLoopbackServer server([](const RawRequest&) {
    return std::string(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n");
  });
  const auto client = direct_client();
  std::vector<Chunk> chunks;

  // The second argument to send carries the progress callback.
  const auto response = client->send({.method = "GET", .url = server.url("/"), .headers = {}, .body = {}},
                                     {.on_chunk = [&](std::size_t bytes, std::optional<std::uint64_t> length) {
                                       chunks.push_back({bytes, length});
                                     }});

  ASSERT_TRUE(response.has_value()) << response.error();
  EXPECT_EQ(response->body, "hello world");
  // The X-Trailer line after the last chunk must not join the response headers.
  EXPECT_THAT(response->headers, ElementsAre(Header{"Transfer-Encoding", "chunked"}));
  std::size_t total = 0;
  for (const Chunk& chunk : chunks) {
    total += chunk.bytes;
    EXPECT_EQ(chunk.content_length, std::nullopt);
  }
  // 11 is 5 bytes of "hello" plus 6 of " world".
  EXPECT_EQ(total, 11U);
}

// set_content gives the response a known length of 300000. Every callback must report that length,
// not only the first.
TEST(ClientProgress, ReportsEachChunkWithTheAnnouncedLength) {
  const std::string payload(300'000, 'p');
  test_support::http::LoopbackServer server([&](httplib::Server& routes) {
    routes.Get("/large", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content(payload, "application/octet-stream");
    });
  });
  const auto client = direct_client();
  std::vector<Chunk> chunks;

  const auto response = client->send({.method = "GET", .url = server.url("/large"), .headers = {}, .body = {}},
                                     {.on_chunk = [&](std::size_t bytes, std::optional<std::uint64_t> length) {
                                       chunks.push_back({bytes, length});
                                     }});

  ASSERT_TRUE(response.has_value()) << response.error();
  EXPECT_EQ(response->body.size(), payload.size());
  // Requiring more than one callback makes the loop below check the length on more than a single
  // call.
  EXPECT_GT(chunks.size(), 1U);
  std::size_t total = 0;
  for (const Chunk& chunk : chunks) {
    total += chunk.bytes;
    EXPECT_EQ(chunk.content_length, payload.size());
  }
  EXPECT_EQ(total, payload.size());
}

// A throw inside on_chunk must not leave send. It becomes the failed result instead, and that
// result's text includes the exception's message.
TEST(ClientProgress, AnExceptionFromTheCallbackFailsTheRequestInsteadOfEscaping) {
  RawLoopbackServer server([](const RawRequest&) { return raw_response(200, {}, "data"); });
  const auto client = direct_client();

  const auto response = client->send(
      {.method = "GET", .url = server.url("/"), .headers = {}, .body = {}},
      {.on_chunk = [](std::size_t, std::optional<std::uint64_t>) { throw std::runtime_error("disk full"); }});

  ASSERT_FALSE(response.has_value());
  EXPECT_THAT(response.error(), HasSubstr("disk full"));
}

// A request the client must refuse. The label becomes the test's name.
struct RefusedRequest {
  std::string label;
  Request request;
};

void PrintTo(const RefusedRequest& given, std::ostream* out) { *out << given.label; }

class ClientRefusedRequests : public ::testing::TestWithParam<RefusedRequest> {};

TEST_P(ClientRefusedRequests, FailWithoutSendingAnything) {
  RawLoopbackServer server([](const RawRequest&) { return raw_response(200, {}, ""); });
  const auto client = direct_client();
  Request request = GetParam().request;
  // An empty url is filled in with the server's own, so only the flawed field is under test.
  if (request.url.empty()) request.url = server.url("/");

  const auto response = client->send(request);

  ASSERT_FALSE(response.has_value());
  EXPECT_FALSE(response.error().empty());
  // The server recorded nothing, so the refusal happened before any bytes were sent.
  EXPECT_TRUE(server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientRefusedRequests,
    ::testing::Values(
        RefusedRequest{"method_with_space", {.method = "GET /evil", .url = {}, .headers = {}, .body = {}}},
        RefusedRequest{"empty_method", {.method = "", .url = {}, .headers = {}, .body = {}}},
        RefusedRequest{"header_name_with_space",
                       {.method = "GET", .url = {}, .headers = {{"Bad Name", "v"}}, .body = {}}},
        RefusedRequest{"header_value_with_line_break",
                       {.method = "GET", .url = {}, .headers = {{"X-A", "1\r\nInjected: 1"}}, .body = {}}},
        RefusedRequest{"head_with_body", {.method = "HEAD", .url = {}, .headers = {}, .body = "x"}},
        RefusedRequest{"not_a_url", {.method = "GET", .url = "not a url", .headers = {}, .body = {}}},
        RefusedRequest{"unclosed_ipv6_host", {.method = "GET", .url = "http://[::1/", .headers = {}, .body = {}}},
        RefusedRequest{"file_scheme", {.method = "GET", .url = "file:///etc/hostname", .headers = {}, .body = {}}},
        RefusedRequest{"ftp_scheme", {.method = "GET", .url = "ftp://127.0.0.1/", .headers = {}, .body = {}}},
        RefusedRequest{"url_with_nul",
                       {.method = "GET", .url = std::string("http://127.0.0.1/\0x", 19), .headers = {}, .body = {}}}),
    [](const ::testing::TestParamInfo<RefusedRequest>& test) { return test.param.label; });

}  // namespace
}  // namespace support::http
