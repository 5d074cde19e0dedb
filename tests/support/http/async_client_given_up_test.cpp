// Exchanges given up while they wait behind the cap on one host's
// connections: however their giving up meets the I/O thread's work, none
// of them is sent, and a group's end takes them out before the exchanges
// already sending, whose connections would let them start.

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/eventually.hpp"
#include "common/http/direct_client.hpp"
#include "common/http/holding_loopback_server.hpp"
#include "common/http/raw_loopback_server.hpp"
#include "support/http/async_client.hpp"

namespace support::http {
namespace {

using test_support::http::HoldingLoopbackServer;

constexpr std::size_t cap = 4;
constexpr int queued_count = 20;

std::shared_ptr<AsyncClient> capped_client() {
  ClientSettings settings = test_support::http::direct_settings();
  settings.max_connections_per_host = cap;
  auto client = AsyncClient::create(settings);
  if (!client) throw std::runtime_error(client.error());
  return *client;
}

// One exchange handed over: its number and its outcome to come. The
// completion runs `first` before it answers.
struct Sent {
  ExchangeId id;
  std::future<Result<Response>> outcome;
};

Sent send(const AsyncClient& client, Request request, std::string group, std::function<void()> first = {}) {
  auto promise = std::make_shared<std::promise<Result<Response>>>();
  Sent sent{.id = {}, .outcome = promise->get_future()};
  auto id = client.send(std::move(request), std::move(group), [promise, first](Result<Response> answer) {
    if (first) first();
    promise->set_value(std::move(answer));
  });
  if (!id) throw std::runtime_error(id.error());
  sent.id = *id;
  return sent;
}

std::string outcome_text(std::future<Result<Response>>& pending) {
  if (pending.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return "no answer in time";
  auto answer = pending.get();
  return answer ? "answered " + std::to_string(answer->status) : answer.error();
}

std::size_t requests_for(const HoldingLoopbackServer& server, const std::string& path) {
  std::size_t count = 0;
  for (const auto& request : server.requests()) count += request.request_line.find(" " + path) != std::string::npos;
  return count;
}

// What the cap lets through at once, each held by the server for good.
std::vector<Sent> held_exchanges(const AsyncClient& client, const HoldingLoopbackServer& server,
                                 const std::function<void()>& first_end) {
  std::vector<Sent> held;
  for (std::size_t i = 0; i < cap; ++i)
    held.push_back(send(client, test_support::http::plain_request("GET", server.url("/held?n=" + std::to_string(i))),
                        "held", first_end));
  return held;
}

// Returns once the I/O thread has taken up every exchange handed over
// before: it takes them up in order, so once one handed over after them to
// another host is answered, they wait in libcurl's queue.
void wait_until_taken_up(const AsyncClient& client) {
  const test_support::http::RawLoopbackServer elsewhere(
      [](const test_support::http::RawRequest&) { return test_support::http::raw_response(200, {}, ""); });
  Sent probe = send(client, test_support::http::plain_request("GET", elsewhere.url("/probe")), "probe");
  ASSERT_EQ(outcome_text(probe.outcome), "answered 200");
}

std::vector<Sent> queued_posts(const AsyncClient& client, const HoldingLoopbackServer& server,
                               const std::string& group) {
  std::vector<Sent> queued;
  for (int i = 0; i < queued_count; ++i)
    queued.push_back(send(client,
                          {.method = "POST",
                           .url = server.url("/queued?n=" + std::to_string(i)),
                           .headers = {},
                           .body = "glyph " + std::to_string(i)},
                          group));
  return queued;
}

// The held exchanges end; the first of them to complete gives the queued
// ones up, on the I/O thread, before libcurl has started any of them on the
// connections the ends free. Given up then, they are never sent.
TEST(AsyncClientGivenUp, ExchangesGivenUpWhileTheyWaitBehindTheCapAreNeverSent) {
  struct Case {
    const char* name;
    std::function<void(const AsyncClient&, const std::vector<ExchangeId>&)> give_up;
  };
  const std::vector<Case> cases = {
      {"each given up by itself",
       [](const AsyncClient& client, const std::vector<ExchangeId>& queued) {
         for (const ExchangeId& id : queued) client.cancel(id);
       }},
      {"their group ended", [](const AsyncClient& client, const std::vector<ExchangeId>&) { client.cancel("page"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HoldingLoopbackServer server;
    const auto client = capped_client();
    std::vector<ExchangeId> queued_ids;
    std::once_flag given_up;
    auto give_up_once = [&] { std::call_once(given_up, [&] { c.give_up(*client, queued_ids); }); };
    auto held = held_exchanges(*client, server, give_up_once);
    ASSERT_TRUE(test_support::eventually([&] { return requests_for(server, "/held") == cap; }));
    auto queued = queued_posts(*client, server, "page");
    for (const Sent& sent : queued) queued_ids.push_back(sent.id);
    ASSERT_NO_FATAL_FAILURE(wait_until_taken_up(*client));

    client->cancel("held");
    for (Sent& sent : held) EXPECT_EQ(outcome_text(sent.outcome), cancelled_exchange_text);
    for (Sent& sent : queued) EXPECT_EQ(outcome_text(sent.outcome), cancelled_exchange_text);

    ASSERT_TRUE(test_support::eventually([&] { return server.settled(); })) << "connections still open";
    EXPECT_EQ(requests_for(server, "/queued"), 0U) << "given up, yet sent";
    EXPECT_EQ(requests_for(server, "/held"), cap);
  }
}

// A page that gives up every request it has under way is heard of one
// request at a time, oldest first: the held exchanges, then those queued
// behind them. The held ones keep their connections while the give-ups go
// on, so none of the queued ones starts before its own give-up arrives, even
// once the I/O thread has taken up the held ones' give-ups.
TEST(AsyncClientGivenUp, ExchangesGivenUpOneByOneOldestFirstLeaveNoQueuedOneSent) {
  const HoldingLoopbackServer server;
  const auto client = capped_client();
  auto held = held_exchanges(*client, server, {});
  ASSERT_TRUE(test_support::eventually([&] { return requests_for(server, "/held") == cap; }));
  auto queued = queued_posts(*client, server, "page");
  ASSERT_NO_FATAL_FAILURE(wait_until_taken_up(*client));

  for (const Sent& sent : held) client->cancel(sent.id);
  ASSERT_NO_FATAL_FAILURE(wait_until_taken_up(*client));
  for (const Sent& sent : queued) client->cancel(sent.id);

  for (Sent& sent : held) EXPECT_EQ(outcome_text(sent.outcome), cancelled_exchange_text);
  for (Sent& sent : queued) EXPECT_EQ(outcome_text(sent.outcome), cancelled_exchange_text);
  ASSERT_TRUE(test_support::eventually([&] { return server.settled(); })) << "connections still open";
  EXPECT_EQ(requests_for(server, "/queued"), 0U) << "given up, yet sent";
}

// A group holding exchanges that are sending and exchanges that wait: its
// end completes every waiting one before any that was sending.
TEST(AsyncClientGivenUp, AGroupsEndTakesOutTheWaitingExchangesBeforeThoseSending) {
  const HoldingLoopbackServer server;
  const auto client = capped_client();
  std::mutex mutex;
  std::vector<std::string> completed;  // "held" or "queued", in the order the completions ran
  auto completed_as = [&](std::string kind) {
    return [&, kind] {
      const std::scoped_lock lock(mutex);
      completed.push_back(kind);
    };
  };
  std::vector<Sent> sent;
  for (std::size_t i = 0; i < cap; ++i)
    sent.push_back(send(*client, test_support::http::plain_request("GET", server.url("/held?n=" + std::to_string(i))),
                        "page", completed_as("held")));
  ASSERT_TRUE(test_support::eventually([&] { return requests_for(server, "/held") == cap; }));
  for (int i = 0; i < queued_count; ++i)
    sent.push_back(send(*client, {.method = "POST", .url = server.url("/queued"), .headers = {}, .body = "glyph"},
                        "page", completed_as("queued")));
  ASSERT_NO_FATAL_FAILURE(wait_until_taken_up(*client));

  client->cancel("page");
  for (Sent& exchange : sent) EXPECT_EQ(outcome_text(exchange.outcome), cancelled_exchange_text);

  std::vector<std::string> expected(queued_count, "queued");
  expected.insert(expected.end(), cap, "held");
  const std::scoped_lock lock(mutex);
  EXPECT_EQ(completed, expected);
}

}  // namespace
}  // namespace support::http
