// A request that reaches the server on a kept connection which then closes
// without an answer: libcurl sends it again on a fresh connection. Only GET
// and HEAD may go twice; any other method fails the exchange, the blocking
// client's and the asynchronous one's alike, and reaches the server once.
// So that a server closing its kept connections for idleness does not make
// such a request fail, the request goes out on a kept connection only while
// that has been idle for a short time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "common/eventually.hpp"
#include "common/http/direct_client.hpp"
#include "common/http/raw_loopback_server.hpp"
#include "support/http/async_client.hpp"
#include "support/http/client.hpp"

namespace support::http {
namespace {

using test_support::http::raw_response;
using test_support::http::RawLoopbackServer;
using test_support::http::RawRequest;

// Answers the first request of each connection and closes the connection
// unanswered on any later one, once it has read that request whole.
RawLoopbackServer drops_reused_connections() {
  return RawLoopbackServer(
      [](const RawRequest& request) {
        if (request.on_connection > 1) return std::string();
        // HEAD's answer announces a body that never follows.
        const std::string body = request.request_line.starts_with("HEAD ") ? "" : "fresh";
        return raw_response(200, {"Content-Type: text/plain"}, body);
      },
      RawLoopbackServer::Connections::kept);
}

using Send = std::function<Result<Response>(const Request&)>;

struct ClientUnderTest {
  const char* name;
  std::function<Send()> make;
};

Send blocking_send() {
  std::shared_ptr<Client> client = test_support::http::direct_client();
  return [client](const Request& request) { return client->send(request); };
}

Send asynchronous_send() {
  auto created = AsyncClient::create(test_support::http::direct_settings());
  if (!created) throw std::runtime_error(created.error());
  std::shared_ptr<AsyncClient> client = *created;
  return [client](const Request& request) -> Result<Response> {
    auto promise = std::make_shared<std::promise<Result<Response>>>();
    auto future = promise->get_future();
    TRY(client->send(request, "g", [promise](Result<Response> answer) { promise->set_value(std::move(answer)); }));
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
      return fail(std::string("no answer in time"));
    return future.get();
  };
}

const std::vector<ClientUnderTest> clients = {{"blocking client", blocking_send},
                                              {"asynchronous client", asynchronous_send}};

// The requests the server read for `target`, on whichever connection.
std::vector<RawRequest> requests_for(const RawLoopbackServer& server, const std::string& target) {
  std::vector<RawRequest> found;
  for (const RawRequest& request : server.requests())
    if (request.request_line.find(" " + target + " ") != std::string::npos) found.push_back(request);
  return found;
}

TEST(ClientResend, ARequestThatIsNotGetOrHeadIsNeverSentTwice) {
  struct Case {
    const char* method;
    std::string body;
  };
  // An empty POST too: libcurl rewinds nothing for it, yet sends it again.
  const std::vector<Case> cases = {{"POST", "glyph data"}, {"POST", ""},   {"PUT", std::string(200'000, 'p')},
                                   {"PATCH", "{}"},        {"DELETE", ""}, {"PROPFIND", "<propfind/>"}};
  for (const ClientUnderTest& client : clients) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(client.name) + ", " + c.method + " of " + std::to_string(c.body.size()) + " bytes");
      const RawLoopbackServer server = drops_reused_connections();
      const Send send = client.make();
      const auto warm = send(test_support::http::plain_request("GET", server.url("/warm")));
      ASSERT_TRUE(warm) << warm.error();

      const auto dropped = send({.method = c.method, .url = server.url("/save"), .headers = {}, .body = c.body});

      ASSERT_FALSE(dropped) << "answered " << dropped->status << ": the request went out again";
      EXPECT_EQ(dropped.error(), connection_dropped_text(c.method));
      const auto received = requests_for(server, "/save");
      ASSERT_EQ(received.size(), 1U);
      EXPECT_EQ(received[0].on_connection, 2U) << "not sent on the kept connection";
      EXPECT_EQ(received[0].body, c.body);
    }
  }
}

TEST(ClientResend, GetAndHeadAreSentAgainOnAFreshConnection) {
  for (const ClientUnderTest& client : clients) {
    for (const char* method : {"GET", "HEAD"}) {
      SCOPED_TRACE(std::string(client.name) + ", " + method);
      const RawLoopbackServer server = drops_reused_connections();
      const Send send = client.make();
      ASSERT_TRUE(send(test_support::http::plain_request("GET", server.url("/warm"))));

      const auto answer = send(test_support::http::plain_request(method, server.url("/read")));

      ASSERT_TRUE(answer) << answer.error();
      EXPECT_EQ(answer->status, 200);
      const auto received = requests_for(server, "/read");
      ASSERT_EQ(received.size(), 2U);
      EXPECT_EQ(received[0].on_connection, 2U);
      EXPECT_EQ(received[1].on_connection, 1U);
    }
  }
}

// A server that closes a kept connection once it has lain idle a little
// longer than a request sent once may find it: it reads the request that
// comes on it then and closes the connection unanswered, as a server whose
// idle time ran out just as the request arrived.
constexpr auto server_idle_limit = sent_once_reuse_limit + std::chrono::milliseconds(200);

RawLoopbackServer closes_connections_idle_too_long() {
  return RawLoopbackServer(
      [](const RawRequest& request) {
        if (request.idle_before > server_idle_limit) return std::string();
        return raw_response(200, {"Content-Type: text/plain"}, "saved");
      },
      RawLoopbackServer::Connections::kept);
}

TEST(ClientResend, ARequestSentOnceTakesAFreshConnectionInPlaceOfOneIdleTooLong) {
  struct Case {
    const char* method;
    std::string body;
  };
  const std::vector<Case> cases = {{"POST", "glyph data"}, {"DELETE", ""}};
  for (const ClientUnderTest& client : clients) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(client.name) + ", " + c.method);
      const RawLoopbackServer server = closes_connections_idle_too_long();
      const Send send = client.make();
      const auto warm = send(test_support::http::plain_request("GET", server.url("/warm")));
      ASSERT_TRUE(warm) << warm.error();
      // The server answered before the client saw the answer, so by the
      // server's clock the connection has lain idle at least this long.
      const auto answered = std::chrono::steady_clock::now();
      ASSERT_TRUE(
          test_support::eventually([&] { return std::chrono::steady_clock::now() - answered > server_idle_limit; }));

      const auto saved = send({.method = c.method, .url = server.url("/save"), .headers = {}, .body = c.body});

      EXPECT_TRUE(saved) << saved.error();
      EXPECT_EQ(saved ? saved->status : 0, 200);
      const auto received = requests_for(server, "/save");
      ASSERT_EQ(received.size(), 1U);
      EXPECT_EQ(received[0].on_connection, 1U) << "sent on the kept connection";
      EXPECT_EQ(received[0].body, c.body);
    }
  }
}

}  // namespace
}  // namespace support::http
