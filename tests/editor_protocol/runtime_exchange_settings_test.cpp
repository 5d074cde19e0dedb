// The settings every exchange with a runtime shares: the editor transport's
// and a command's own client both reach a runtime on loopback straight,
// whatever proxy the environment names; the connections to the runtimes
// take half the descriptor limit at most, a share of it each.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstddef>
#include <future>
#include <string>

#include "common/http/loopback_server.hpp"
#include "common/http/refusing_port.hpp"
#include "common/scoped_environment.hpp"
#include "editor_protocol/editor_scheme.hpp"
#include "project_sessions/runtime/runtime_client.hpp"

namespace {

using project_sessions::runtime_connection_budget;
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

// Under any descriptor limit: at least half of it is left for everything
// but the runtimes' connections; a runtime may have at least 16 connections
// and no more than it can take itself; and beside seven runtimes at their
// share a newly opened project's runtime still gets its own, wherever the
// share is not at its floor. Under the common limit of 1,024 and above, a
// runtime's share holds an editor page's whole burst of 64.
TEST(RuntimeConnectionBudget, LeavesHalfTheDescriptorsAndRoomForANewProjectBesideSevenSilentOnes) {
  constexpr std::size_t page_burst = 64;
  for (const rlim_t limit : {rlim_t{64}, rlim_t{256}, rlim_t{512}, rlim_t{1000}, rlim_t{1024}, rlim_t{4096},
                             rlim_t{20000}, rlim_t{524288}, rlim_t{1048576}, RLIM_INFINITY}) {
    SCOPED_TRACE("a limit of " + std::to_string(limit));
    const auto budget = runtime_connection_budget(limit);
    EXPECT_LE(budget.total, limit / 2);
    EXPECT_GE(budget.per_runtime, 16u);
    EXPECT_LE(budget.per_runtime, 256u);
    EXPECT_LE(budget.per_runtime, budget.total);
    if (limit >= 1024) {
      EXPECT_GE(budget.per_runtime, page_burst);
    }
    if (budget.total >= 8 * 16) {
      EXPECT_GE(budget.total, 8 * budget.per_runtime);
    }
  }
}

TEST(RuntimeConnectionBudget, TheExchangesWithTheRuntimesAreHeldToTheBudgetInForce) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  const auto budget = runtime_connection_budget(limit.rlim_cur);
  const auto settings = project_sessions::runtime_exchange_settings(1);
  EXPECT_EQ(settings.max_connections_per_host, budget.per_runtime);
  EXPECT_EQ(settings.max_total_connections, budget.total);
}

}  // namespace
