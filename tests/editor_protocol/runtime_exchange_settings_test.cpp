// The settings every exchange with a runtime shares: the editor transport's
// and a command's own client both reach a runtime on loopback straight,
// whatever proxy the environment names.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "common/http/loopback_server.hpp"
#include "common/http/refusing_port.hpp"
#include "common/scoped_environment.hpp"
#include "editor_protocol/editor_scheme.hpp"
#include "project_sessions/runtime/runtime_client.hpp"

namespace {

using support::Result;
using support::http::Response;

TEST(RuntimeExchangeSettings, BothClientsOfTheRuntimesIgnoreTheProxyTheEnvironmentNames) {
  test_support::http::RefusingPort dead_proxy;
  const std::string proxy = "http://127.0.0.1:" + std::to_string(dead_proxy.port());
  const test_support::ScopedEnvironment environment({{"http_proxy", proxy},
                                                     {"HTTP_PROXY", proxy},
                                                     {"all_proxy", proxy},
                                                     {"ALL_PROXY", proxy},
                                                     {"no_proxy", std::nullopt},
                                                     {"NO_PROXY", std::nullopt}});
  test_support::http::LoopbackServer runtime([](httplib::Server& routes) {
    routes.Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
  });
  const support::http::Request ping{.method = "GET", .url = runtime.url("/ping"), .headers = {}, .body = {}};

  auto client = project_sessions::runtime_client();
  ASSERT_TRUE(client) << client.error();
  const auto direct = (*client)->send(ping);
  ASSERT_TRUE(direct) << direct.error();
  EXPECT_EQ(direct->body, "pong");

  auto transport = editor_protocol::build_editor_transport();
  ASSERT_TRUE(transport) << transport.error();
  std::promise<Result<Response>> relayed;
  auto answer = relayed.get_future();
  ASSERT_TRUE(
      (*transport)->send(ping, "editor-1", [&relayed](Result<Response> done) { relayed.set_value(std::move(done)); }));
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const auto through_transport = answer.get();
  ASSERT_TRUE(through_transport) << through_transport.error();
  EXPECT_EQ(through_transport->body, "pong");
  (*transport)->shut_down();
}

}  // namespace
