// Exchanges given up while they wait behind the cap on one host's
// connections: however their giving up meets the I/O thread's work, none
// of them is sent, and a group's end takes them out before the exchanges
// already sending, whose places would let them start. An exchange sending
// when it is given up by itself keeps its place until the give-ups settle,
// by the client's give-up clock, however the give-up meets the I/O thread's
// work; one given up with its group goes at once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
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
using test_support::http::RawLoopbackServer;

constexpr std::size_t cap = 4;
constexpr int queued_count = 20;

// A give-up clock that stands still, far from its epoch, until the test
// moves it on: a given-up exchange kept sending stays kept until then.
class StoppedClock {
 public:
  AsyncClient::GiveUpClock clock() const {
    return [now = now_] { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(now->load())); };
  }
  void move_on(std::chrono::nanoseconds by) const { now_->fetch_add(by.count()); }

 private:
  std::shared_ptr<std::atomic<std::int64_t>> now_ = std::make_shared<std::atomic<std::int64_t>>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::hours(1)).count());
};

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

// Another host that answers at once, made before the give-ups it is to
// witness: once an exchange to it is answered, the I/O thread has taken up
// everything handed over before, in order (the exchanges waiting for a
// place wait in the client then).
class Elsewhere {
 public:
  // Returns once the I/O thread has taken up every exchange and give-up
  // handed over before, and gone round once more.
  void wait_until_taken_up(const AsyncClient& client) const {
    Sent probe = send(client, test_support::http::plain_request("GET", server_.url("/probe")), "probe");
    ASSERT_EQ(outcome_text(probe.outcome), "answered 200");
  }

 private:
  RawLoopbackServer server_{
      [](const test_support::http::RawRequest&) { return test_support::http::raw_response(200, {}, ""); }};
};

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
// ones up, on the I/O thread, once its place has gone to the first of them
// and before the thread has started it. Given up then, they are never sent.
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
    const Elsewhere elsewhere;
    const auto client = capped_client();
    std::vector<ExchangeId> queued_ids;
    std::once_flag given_up;
    auto give_up_once = [&] { std::call_once(given_up, [&] { c.give_up(*client, queued_ids); }); };
    auto held = held_exchanges(*client, server, give_up_once);
    ASSERT_TRUE(test_support::eventually([&] { return requests_for(server, "/held") == cap; }));
    auto queued = queued_posts(*client, server, "page");
    for (const Sent& sent : queued) queued_ids.push_back(sent.id);
    ASSERT_NO_FATAL_FAILURE(elsewhere.wait_until_taken_up(*client));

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
  const Elsewhere elsewhere;
  const auto client = capped_client();
  auto held = held_exchanges(*client, server, {});
  ASSERT_TRUE(test_support::eventually([&] { return requests_for(server, "/held") == cap; }));
  auto queued = queued_posts(*client, server, "page");
  ASSERT_NO_FATAL_FAILURE(elsewhere.wait_until_taken_up(*client));

  for (const Sent& sent : held) client->cancel(sent.id);
  ASSERT_NO_FATAL_FAILURE(elsewhere.wait_until_taken_up(*client));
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
  const Elsewhere elsewhere;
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
  ASSERT_NO_FATAL_FAILURE(elsewhere.wait_until_taken_up(*client));

  client->cancel("page");
  for (Sent& exchange : sent) EXPECT_EQ(outcome_text(exchange.outcome), cancelled_exchange_text);

  std::vector<std::string> expected(queued_count, "queued");
  expected.insert(expected.end(), cap, "held");
  const std::scoped_lock lock(mutex);
  EXPECT_EQ(completed, expected);
}

std::shared_ptr<AsyncClient> client_timed_by(const StoppedClock& clock) {
  auto client = AsyncClient::create(test_support::http::direct_settings(), 1, clock.clock());
  if (!client) throw std::runtime_error(client.error());
  return *client;
}

bool is_answered(const std::future<Result<Response>>& pending) {
  return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// One exchange sending, given up by itself and kept while the give-ups
// settle (the clock stands still), and one of a group: the group's end
// takes its exchange out at once, without waiting for the give-ups to
// settle.
TEST(AsyncClientGivenUp, AGroupsEndTakesOutItsSendingExchangesWithoutWaitingForGiveUpsToSettle) {
  const HoldingLoopbackServer server;
  const StoppedClock clock;
  const auto client = client_timed_by(clock);
  Sent alone = send(*client, test_support::http::plain_request("GET", server.url("/alone")), "other");
  Sent grouped = send(*client, test_support::http::plain_request("GET", server.url("/grouped")), "page");
  ASSERT_TRUE(test_support::eventually([&] { return server.requests().size() == 2; }));

  client->cancel(alone.id);
  client->cancel("page");
  EXPECT_EQ(outcome_text(grouped.outcome), cancelled_exchange_text);
  EXPECT_FALSE(is_answered(alone.outcome)) << "the give-ups settled though their clock stood still";
  clock.move_on(std::chrono::seconds(1));
  EXPECT_EQ(outcome_text(alone.outcome), cancelled_exchange_text);
}

// The I/O thread looks at its inbox (a group's end in it), then takes up the
// exchanges handed over; one of them fails there and its completion gives
// up an exchange that is sending, before the thread takes out what was
// given up. That give-up is timed as every other: the exchange is kept
// while the give-ups settle, not taken out at once by the time of an earlier
// give-up (here the clock's epoch: none came before).
TEST(AsyncClientGivenUp, AGiveUpThatComesWhileTheThreadTakesUpItsInboxIsKeptAsLongAsAny) {
  const HoldingLoopbackServer server;
  const Elsewhere elsewhere;
  const StoppedClock clock;
  const auto client = client_timed_by(clock);
  Sent held = send(*client, test_support::http::plain_request("GET", server.url("/held")), "page");
  Sent grouped = send(*client, test_support::http::plain_request("GET", server.url("/grouped")), "group");
  ASSERT_TRUE(test_support::eventually([&] { return server.requests().size() == 2; }));

  // A request the client refuses fails on the I/O thread as it is taken up;
  // this one's completion holds the thread until the next inbox is full.
  const support::http::Request refused_request{
      .method = "NO TOKEN", .url = server.url("/refused"), .headers = {}, .body = {}};
  std::promise<void> holding;
  std::promise<void> inbox_full;
  Sent holder = send(*client, refused_request, "holder", [&, full = inbox_full.get_future().share()] {
    holding.set_value();
    full.wait();
  });
  holding.get_future().wait();
  Sent giving_up = send(*client, refused_request, "giver", [&] { client->cancel(held.id); });
  client->cancel("group");
  inbox_full.set_value();

  EXPECT_THAT(outcome_text(holder.outcome), testing::HasSubstr("is not a valid token"));
  EXPECT_THAT(outcome_text(giving_up.outcome), testing::HasSubstr("is not a valid token"));
  EXPECT_EQ(outcome_text(grouped.outcome), cancelled_exchange_text);
  ASSERT_NO_FATAL_FAILURE(elsewhere.wait_until_taken_up(*client));
  EXPECT_FALSE(is_answered(held.outcome)) << "taken out at once, by the time of an earlier give-up";
  clock.move_on(std::chrono::seconds(1));
  EXPECT_EQ(outcome_text(held.outcome), cancelled_exchange_text);
}

}  // namespace
}  // namespace support::http
