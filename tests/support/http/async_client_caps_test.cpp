// The caps on an AsyncClient's connections, to one host and to all hosts
// together, hold for the whole client, whichever I/O threads its exchanges
// went to. Past a cap an exchange waits without a socket; an exchange to a
// host that answers never waits behind those to a host that does not while
// the total has room, and at the total the room a group's end frees goes to
// the first exchange sent to a host below its cap. The kernel's table tells
// the connections open.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "async_exchanges.hpp"
#include "common/eventually.hpp"
#include "common/http/direct_client.hpp"
#include "common/http/open_connections.hpp"
#include "support/http/async_client.hpp"

namespace support::http {
namespace {

using test_support::http::get;
using test_support::http::is_ready;
using test_support::http::LoopbackServer;
using test_support::http::open_connections_to;
using test_support::http::Outcome;
using test_support::http::outcome_of;
using test_support::http::port_server;
using test_support::http::port_used;
using test_support::http::SilentPort;
using test_support::http::start;

std::shared_ptr<AsyncClient> capped_client(std::optional<std::size_t> per_host, std::optional<std::size_t> total,
                                           std::size_t io_threads) {
  ClientSettings settings = test_support::http::direct_settings();
  settings.max_connections_per_host = per_host;
  settings.max_total_connections = total;
  auto client = AsyncClient::create(settings, io_threads);
  if (!client) throw std::runtime_error(client.error());
  return *client;
}

// One exchange handed over: its number, for cancel, and its outcome to come.
struct Sent {
  ExchangeId id;
  std::future<Outcome> outcome;
};

Sent send(const AsyncClient& client, Request request, const std::string& group) {
  auto promise = std::make_shared<std::promise<Outcome>>();
  Sent sent{.id = {}, .outcome = promise->get_future()};
  auto id = client.send(std::move(request), group, [promise](Result<Response> answer) {
    promise->set_value({std::move(answer), std::this_thread::get_id()});
  });
  if (!id) throw std::runtime_error(id.error());
  sent.id = *id;
  return sent;
}

int open_connections_to_all(const std::vector<std::unique_ptr<SilentPort>>& ports) {
  int open = 0;
  for (const auto& port : ports) open += open_connections_to(port->port());
  return open;
}

// Returns once every I/O thread has gone round its loop twice since the
// call, so that each has connected all it was going to for what was handed
// over before: each thread takes out two exchanges of its own that wait for
// a place (sent to `waiting_url`, whose host is at a cap), given up one
// after the other. A thread hands libcurl the exchanges that came before a
// give-up no later than the round that takes that give-up up, and libcurl
// connects them before that round ends (on loopback the connection is open
// once connect() returns). Each exchange sent goes to the thread with the
// fewest under way, so sending more reaches every thread.
void wait_until_every_thread_went_round(const AsyncClient& client, const std::string& waiting_url,
                                        std::size_t io_threads) {
  std::map<std::size_t, std::vector<Sent>> by_thread;
  const auto short_of_two = [&] {
    for (std::size_t thread = 0; thread < io_threads; ++thread)
      if (by_thread[thread].size() < 2) return true;
    return false;
  };
  for (int sent = 0; short_of_two(); ++sent) {
    ASSERT_LT(sent, 100) << "the exchanges sent did not reach every I/O thread";
    Sent witness = send(client, get(waiting_url), "rounds");
    by_thread[witness.id.thread].push_back(std::move(witness));
  }
  for (int round = 0; round < 2; ++round) {
    for (auto& [thread, witnesses] : by_thread) {
      client.cancel(witnesses[round].id);
      const Outcome outcome = outcome_of(witnesses[round].outcome);
      ASSERT_FALSE(outcome.answer) << "a witness was answered";
      ASSERT_EQ(outcome.answer.error(), cancelled_exchange_text);
    }
  }
  client.cancel("rounds");
}

// A host's connections are capped over all I/O threads together: the
// exchanges past the cap wait without a connection, while another host's
// exchange goes ahead; once connections are free again, they go on.
TEST(AsyncClientCaps, ConnectionsToOneHostStayWithinTheCapWhileOtherHostsAreServed) {
  constexpr int cap = 8;
  constexpr int waiting_count = 40;
  for (const std::size_t io_threads : {1, 3, 4}) {
    SCOPED_TRACE(std::to_string(io_threads) + " I/O threads");
    const SilentPort silent;
    const LoopbackServer other = port_server();
    const auto client = capped_client(cap, std::nullopt, io_threads);
    std::vector<std::future<Outcome>> waiting;
    for (int i = 0; i < waiting_count; ++i) waiting.push_back(start(*client, get(silent.url("/")), "silent"));

    EXPECT_TRUE(test_support::eventually([&] { return open_connections_to(silent.port()) >= cap; }))
        << open_connections_to(silent.port()) << " connections";
    EXPECT_THAT(port_used(*client, other), testing::MatchesRegex("[0-9]+")) << "the other host's exchange waited";
    ASSERT_NO_FATAL_FAILURE(wait_until_every_thread_went_round(*client, silent.url("/round"), io_threads));
    EXPECT_EQ(open_connections_to(silent.port()), cap) << "connections opened past the cap";
    for (auto& pending : waiting) EXPECT_FALSE(is_ready(pending));

    client->cancel("silent");
    for (auto& pending : waiting) EXPECT_EQ(outcome_of(pending).answer.error(), cancelled_exchange_text);

    // A burst past the cap to a host that answers: the exchanges that waited
    // get a connection as earlier ones end.
    std::vector<std::future<Outcome>> burst;
    for (int i = 0; i < waiting_count; ++i) burst.push_back(start(*client, get(other.url("/port"))));
    for (auto& pending : burst) {
      const Outcome outcome = outcome_of(pending);
      EXPECT_TRUE(outcome.answer) << outcome.answer.error();
    }
  }
}

// All hosts' connections together are capped too, over all I/O threads,
// whatever hosts the exchanges go to, even where each host's cap would allow
// more: exactly the total are open once every thread has done all it would.
// Past it an exchange to any host waits without a connection, and goes ahead
// once connections are free again; a group's end sends none of its waiting
// exchanges on the connections its running ones free.
TEST(AsyncClientCaps, ConnectionsToAllHostsTogetherStayWithinTheTotal) {
  struct Case {
    std::size_t io_threads;
    std::size_t per_host;
    int total;
  };
  constexpr int hosts = 4;
  constexpr int waiting_each = 20;
  for (const Case& c : {Case{1, 4, 10}, Case{4, 4, 10}, Case{3, 6, 8}, Case{4, 3, 11}}) {
    SCOPED_TRACE(std::to_string(c.io_threads) + " I/O threads, " + std::to_string(c.per_host) + " to a host, " +
                 std::to_string(c.total) + " in all");
    std::vector<std::unique_ptr<SilentPort>> silent;
    for (int i = 0; i < hosts; ++i) silent.push_back(std::make_unique<SilentPort>());
    const SilentPort rounds;
    const LoopbackServer other = port_server();
    const auto client = capped_client(c.per_host, static_cast<std::size_t>(c.total), c.io_threads);
    std::vector<std::future<Outcome>> waiting;
    for (const auto& port : silent) {
      for (int i = 0; i < waiting_each; ++i) waiting.push_back(start(*client, get(port->url("/")), "silent"));
    }

    EXPECT_TRUE(test_support::eventually([&] { return open_connections_to_all(silent) >= c.total; }))
        << open_connections_to_all(silent) << " connections";
    auto queued = start(*client, get(other.url("/port")));
    ASSERT_NO_FATAL_FAILURE(wait_until_every_thread_went_round(*client, rounds.url("/"), c.io_threads));
    EXPECT_EQ(open_connections_to_all(silent), c.total) << "connections opened past the total";
    EXPECT_EQ(open_connections_to(other.port()), 0) << "an exchange went past the total";
    for (auto& pending : waiting) EXPECT_FALSE(is_ready(pending));
    EXPECT_FALSE(is_ready(queued));

    client->cancel("silent");
    for (auto& pending : waiting) EXPECT_EQ(outcome_of(pending).answer.error(), cancelled_exchange_text);
    const Outcome went_ahead = outcome_of(queued);
    EXPECT_TRUE(went_ahead.answer) << went_ahead.answer.error();
    std::size_t accepted = 0;
    for (const auto& port : silent) accepted += port->connections();
    EXPECT_EQ(accepted, static_cast<std::size_t>(c.total)) << "a waiting exchange connected as its group ended";
  }
}

// A connection kept idle does not hold a place in the total: an exchange to
// another host closes it and goes ahead.
TEST(AsyncClientCaps, AnIdleConnectionMakesRoomForAnotherHostAtTheTotal) {
  const LoopbackServer first = port_server();
  const LoopbackServer second = port_server();
  const auto client = capped_client(std::nullopt, 1, 1);
  EXPECT_THAT(port_used(*client, first), testing::MatchesRegex("[0-9]+"));
  EXPECT_THAT(port_used(*client, second), testing::MatchesRegex("[0-9]+")) << "the idle connection held its place";
  EXPECT_EQ(open_connections_to(first.port()), 0) << "the idle connection stayed open past the total";
  EXPECT_THAT(port_used(*client, first), testing::MatchesRegex("[0-9]+"));
}

// Exchanges to a host that answers, past its own cap, wait behind their
// own host's only, however many wait for a host that never answers, on
// whichever I/O threads.
TEST(AsyncClientCaps, AnAnsweringHostsExchangesNeverWaitBehindThoseOfASilentHost) {
  constexpr std::size_t cap = 2;
  for (const std::size_t io_threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(io_threads) + " I/O threads");
    const SilentPort silent;
    const LoopbackServer answering = port_server();
    const auto client = capped_client(cap, std::nullopt, io_threads);
    std::vector<std::future<Outcome>> silent_ones;
    for (int i = 0; i < 10; ++i) silent_ones.push_back(start(*client, get(silent.url("/")), "silent"));
    ASSERT_TRUE(test_support::eventually([&] { return open_connections_to(silent.port()) >= static_cast<int>(cap); }));

    std::vector<std::future<Outcome>> answered;
    for (int i = 0; i < 6; ++i) answered.push_back(start(*client, get(answering.url("/port"))));
    for (auto& pending : answered) {
      const Outcome outcome = outcome_of(pending);
      EXPECT_TRUE(outcome.answer) << outcome.answer.error();
    }
    EXPECT_EQ(open_connections_to(silent.port()), static_cast<int>(cap));
    client->cancel("silent");
    for (auto& pending : silent_ones) EXPECT_EQ(outcome_of(pending).answer.error(), cancelled_exchange_text);
  }
}

// The total taken by two silent hosts, each at its cap, one with many more
// exchanges waiting, and an exchange to a third host waiting behind them:
// once one host's group ends, the third host's exchange takes the room,
// since the other host's waiting exchanges are still at their own cap.
TEST(AsyncClientCaps, AtTheTotalTheRoomAGroupsEndFreesGoesToAHostBelowItsCap) {
  struct Case {
    const char* name;
    int first_host;
    int second_host;
  };
  constexpr std::size_t per_host = 2;
  constexpr std::size_t total = 4;
  for (const Case& c : {Case{"as many behind each", 10, 10}, Case{"many more behind the other", 2, 50}}) {
    SCOPED_TRACE(c.name);
    const SilentPort first;
    const SilentPort second;
    const LoopbackServer third = port_server();
    const auto client = capped_client(per_host, total, 1);
    std::vector<std::future<Outcome>> silent_ones;
    for (int i = 0; i < std::max(c.first_host, c.second_host); ++i) {
      if (i < c.first_host) silent_ones.push_back(start(*client, get(first.url("/")), "first"));
      if (i < c.second_host) silent_ones.push_back(start(*client, get(second.url("/")), "second"));
    }
    ASSERT_TRUE(test_support::eventually([&] {
      return open_connections_to(first.port()) + open_connections_to(second.port()) >= static_cast<int>(total);
    }));
    auto third_one = start(*client, get(third.url("/port")));
    // The I/O thread has taken the third host's exchange up: it waits.
    ASSERT_NO_FATAL_FAILURE(wait_until_every_thread_went_round(*client, second.url("/round"), 1));
    EXPECT_FALSE(is_ready(third_one)) << "an exchange went past the total";

    client->cancel("first");
    const Outcome outcome = outcome_of(third_one);
    EXPECT_TRUE(outcome.answer) << outcome.answer.error();
    EXPECT_EQ(open_connections_to(second.port()), static_cast<int>(per_host));
    client->cancel("second");
    for (auto& pending : silent_ones) EXPECT_EQ(outcome_of(pending).answer.error(), cancelled_exchange_text);
  }
}

}  // namespace
}  // namespace support::http
