// One client shared by many threads, and the connections it keeps.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <barrier>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/http/loopback_server.hpp"
#include "common/http/open_connections.hpp"
#include "common/http/self_signed_certificate.hpp"
#include "support/http/client.hpp"

namespace support::http {
namespace {

using test_support::http::LoopbackServer;
using test_support::http::open_connections_to;
using test_support::http::SelfSignedCertificate;

// Serves /echo?text=... and remembers the client port of every request,
// which tells the connections apart.
class EchoRoutes {
 public:
  // The keep-alive count is raised so that the server does not close a connection after a few
  // requests. The tests that count one connection for several requests rely on this.
  void operator()(httplib::Server& routes) {
    routes.set_keep_alive_max_count(1000);
    // The server's own threads handle requests, so ports are recorded under the mutex. The answer
    // is the text parameter followed by the body, so a GET of "a" answers "a" and a POST answers
    // "a+body".
    const auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      {
        const std::scoped_lock lock(mutex_);
        client_ports_.push_back(req.remote_port);
      }
      res.set_content(req.get_param_value("text") + req.body, "text/plain");
    };
    routes.Get("/echo", echo);
    routes.Post("/echo", echo);
  }

  // This lets routes added beside these, such as /together, record their ports in the same list.
  void note(int client_port) {
    const std::scoped_lock lock(mutex_);
    client_ports_.push_back(client_port);
  }

  // This clears the ports between cases that share one server.
  void forget() {
    const std::scoped_lock lock(mutex_);
    client_ports_.clear();
  }

  // It returns a copy taken under the lock, so the caller can read it while handler threads keep
  // appending.
  std::vector<int> client_ports() const {
    const std::scoped_lock lock(mutex_);
    return client_ports_;
  }

 private:
  // The mutex is mutable so that the const client_ports() can lock it.
  mutable std::mutex mutex_;
  std::vector<int> client_ports_;
};

// The client uses no proxy and no time limit. If creation fails, the failure is recorded and
// nullptr is returned.
std::shared_ptr<Client> make_client(std::optional<std::filesystem::path> trusted = {}) {
  auto client = Client::create({.proxy = ProxyMode::none, .total_time_limit = {}, .trusted_certificates = trusted});
  EXPECT_TRUE(client.has_value()) << client.error();
  return client.value_or(nullptr);
}

TEST(ClientSharing, ManyThreadsSendOnOneClient) {
  EchoRoutes routes;
  LoopbackServer server([&](httplib::Server& server_routes) { routes(server_routes); });
  const auto client = make_client();
  constexpr int thread_count = 6;
  constexpr int requests_per_thread = 25;
  // Each thread gets its own failure list, so the threads write without a lock. The lists are read
  // only after every join.
  std::vector<std::vector<std::string>> failures(thread_count);

  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < requests_per_thread; ++i) {
        const std::string text = std::to_string(t) + "-" + std::to_string(i);
        // Odd requests are POSTs with "+body", so thread 2's request 3 expects "2-3+body".
        const bool post = i % 2 == 1;
        const auto response = client->send({.method = post ? "POST" : "GET",
                                            .url = server.url("/echo?text=" + text),
                                            .headers = {},
                                            .body = post ? "+body" : ""});
        const std::string expected = text + (post ? "+body" : "");
        if (!response)
          failures[t].push_back(response.error());
        else if (response->body != expected)
          failures[t].push_back("got \"" + response->body + "\" for \"" + expected + "\"");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < thread_count; ++t) EXPECT_THAT(failures[t], ::testing::IsEmpty()) << "thread " << t;
  // 6 × 25 = 150 recorded ports means each request reached the server exactly once.
  EXPECT_EQ(routes.client_ports().size(), static_cast<std::size_t>(thread_count * requests_per_thread));
}

// These requests run one after another on one client, so each finds the previous connection idle
// and can reuse it.
void expect_one_connection_for_sequential_requests(const LoopbackServer& server, const EchoRoutes& routes,
                                                   const Client& client) {
  for (const char* method : {"GET", "POST", "GET", "PUT", "GET"}) {
    const auto response = client.send({.method = method, .url = server.url("/echo?text=x"), .headers = {}, .body = {}});
    ASSERT_TRUE(response.has_value()) << response.error();
  }
  const auto ports = routes.client_ports();
  // PUT has no route: its 404 still travels on the same connection.
  EXPECT_EQ(ports.size(), 4U);
  // A single distinct client port across all four requests means a single connection.
  EXPECT_EQ(std::set<int>(ports.begin(), ports.end()).size(), 1U);
}

TEST(ClientSharing, SequentialRequestsReuseOneConnection) {
  EchoRoutes routes;
  LoopbackServer server([&](httplib::Server& server_routes) { routes(server_routes); });
  expect_one_connection_for_sequential_requests(server, routes, *make_client());
}

TEST(ClientSharing, SequentialTlsRequestsReuseOneConnection) {
  const SelfSignedCertificate identity;
  EchoRoutes routes;
  LoopbackServer server(identity, [&](httplib::Server& server_routes) { routes(server_routes); });
  // The client trusts the server's self-signed certificate, so the same reuse is checked over TLS.
  expect_one_connection_for_sequential_requests(server, routes, *make_client(identity.certificate_file()));
}

TEST(ClientSharing, ClosingIdleConnectionsMakesTheNextRequestConnectAgain) {
  EchoRoutes routes;
  LoopbackServer server([&](httplib::Server& server_routes) { routes(server_routes); });
  const auto client = make_client();
  auto send = [&] {
    const auto response = client->send({.method = "GET", .url = server.url("/echo?text=x"), .headers = {}, .body = {}});
    ASSERT_TRUE(response.has_value()) << response.error();
  };
  send();
  send();
  // After two sends, one connection stays open, kept idle by the client.
  EXPECT_EQ(open_connections_to(server.port()), 1);
  // This call must drop the kept connection, so the server's count falls to zero.
  client->close_idle_connections();
  EXPECT_EQ(open_connections_to(server.port()), 0) << "the kept connection outlived the close";
  send();
  const auto ports = routes.client_ports();
  ASSERT_EQ(ports.size(), 3U);
  // The first two requests shared a port. The third had to connect again, which leaves one open
  // connection.
  EXPECT_EQ(ports[0], ports[1]);
  EXPECT_EQ(open_connections_to(server.port()), 1);
}

// A kept transfer holds no connection beyond its latest request's: one to a
// server the program has stopped talking to (a runtime whose project has
// closed) goes as soon as the transfer serves another server.
TEST(ClientSharing, AKeptTransferHoldsOnlyTheConnectionOfItsLatestRequest) {
  EchoRoutes first_routes;
  LoopbackServer first([&](httplib::Server& server_routes) { first_routes(server_routes); });
  EchoRoutes second_routes;
  LoopbackServer second([&](httplib::Server& server_routes) { second_routes(server_routes); });
  // With at most one idle connection kept, serving the second server displaces the first server's
  // connection.
  auto client = Client::create(
      {.proxy = ProxyMode::none, .total_time_limit = {}, .trusted_certificates = {}, .max_idle_connections = 1});
  ASSERT_TRUE(client) << client.error();

  const auto send_to = [&](const LoopbackServer& server) {
    const auto response =
        (*client)->send({.method = "GET", .url = server.url("/echo?text=x"), .headers = {}, .body = {}});
    ASSERT_TRUE(response.has_value()) << response.error();
  };
  send_to(first);
  EXPECT_EQ(open_connections_to(first.port()), 1);
  send_to(second);
  EXPECT_EQ(open_connections_to(first.port()), 0)
      << "the first connection was kept while the transfer served the second server";
  EXPECT_EQ(open_connections_to(second.port()), 1);
  // The first server sees a second request. Whether it came on a new connection is not checked
  // here.
  send_to(first);
  EXPECT_EQ(first_routes.client_ports().size(), 2U);
}

TEST(ClientSharing, KeepsAsManyIdleConnectionsAsItsSettingSays) {
  constexpr std::size_t burst = 4;
  // Every request of a burst waits for the others, so that each needs a
  // connection of its own.
  std::barrier together(static_cast<std::ptrdiff_t>(burst));
  EchoRoutes routes;
  LoopbackServer server([&](httplib::Server& server_routes) {
    routes(server_routes);
    server_routes.Get("/together", [&](const httplib::Request& req, httplib::Response& res) {
      // Each handler blocks until all four requests have reached the server, so four connections
      // are in use at once. The barrier resets after each phase, so it serves both rounds and both
      // cases.
      together.arrive_and_wait();
      routes.note(req.remote_port);
      res.set_content("ok", "text/plain");
    });
  });
  struct Case {
    std::size_t kept;
    std::size_t connections_for_two_bursts;
  };
  // When four are kept, both bursts share the same 4 connections. When two are kept, the first
  // burst opens 4 and keeps 2, and the second reuses those 2 and opens 2 more: 4 + 2 = 6 = 2 × 4 −
  // 2.
  for (const Case& c : {Case{burst, burst}, Case{2, 2 * burst - 2}}) {
    SCOPED_TRACE("keeping " + std::to_string(c.kept));
    auto client = Client::create({.proxy = ProxyMode::none,
                                  .total_time_limit = {},
                                  .trusted_certificates = {},
                                  .max_idle_connections = c.kept,
                                  .default_accept = true});
    ASSERT_TRUE(client) << client.error();
    // Both cases share `routes`, so the ports of the previous case are dropped first.
    routes.forget();
    for (int round = 0; round < 2; ++round) {
      std::vector<std::thread> senders;
      for (std::size_t i = 0; i < burst; ++i) {
        senders.emplace_back([&] {
          auto answer = (*client)->send({.method = "GET", .url = server.url("/together"), .headers = {}, .body = {}});
          EXPECT_TRUE(answer.has_value()) << answer.error();
        });
      }
      for (std::thread& sender : senders) sender.join();
    }
    const auto ports = routes.client_ports();
    // Two bursts of four make 8 requests.
    EXPECT_EQ(ports.size(), 2 * burst);
    EXPECT_EQ(std::set<int>(ports.begin(), ports.end()).size(), c.connections_for_two_bursts);
  }
}

}  // namespace
}  // namespace support::http
