// A request that reaches the server on a kept connection which then closes
// without an answer: libcurl sends it again on a fresh connection. Only GET
// and HEAD may go twice; any other method fails the exchange, the blocking
// client's and the asynchronous one's alike, and reaches the server once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace support::http
