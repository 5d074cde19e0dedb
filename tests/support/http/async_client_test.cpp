// The client whose exchanges hold no thread: what it sends and receives is
// what the blocking client sends and receives; exchanges a server never
// answers hold no thread and hold up no other; a group is cancelled at
// once, and so is one exchange; idle connections close; a shut-down answers
// what is under way. (The caps on connections: async_client_caps_test.cpp.)

#include "support/http/async_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "async_exchanges.hpp"
#include "common/eventually.hpp"
#include "common/http/direct_client.hpp"
#include "common/http/loopback_server.hpp"
#include "common/http/open_connections.hpp"
#include "common/http/raw_loopback_server.hpp"
#include "common/http/refusing_port.hpp"
#include "support/http/client.hpp"

namespace support::http {
namespace {

using test_support::http::async_patience;
using test_support::http::is_ready;
using test_support::http::LoopbackServer;
using test_support::http::open_connections_to;
using test_support::http::Outcome;
using test_support::http::outcome_by;
using test_support::http::outcome_of;
using test_support::http::raw_response;
using test_support::http::RawLoopbackServer;
using test_support::http::RawRequest;
using test_support::http::SilentPort;
using test_support::http::start;

constexpr auto patience = async_patience;

ClientSettings direct_settings(bool default_accept = true) {
  ClientSettings settings = test_support::http::direct_settings();
  settings.default_accept = default_accept;
  return settings;
}

std::shared_ptr<AsyncClient> async_client(bool default_accept = true, std::size_t io_threads = 1) {
  auto client = AsyncClient::create(direct_settings(default_accept), io_threads);
  if (!client) throw std::runtime_error(client.error());
  return *client;
}

long threads_of_this_process() {
  long count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// The request as the server saw it, for comparing two clients.
struct Seen {
  std::string request_line;
  std::vector<std::string> header_lines;
  std::string body;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> seen_by(const RawLoopbackServer& server) {
  std::vector<Seen> seen;
  for (const RawRequest& request : server.requests())
    seen.push_back({request.request_line, request.header_lines, request.body});
  return seen;
}

TEST(AsyncClientWire, SendsAndReceivesWhatTheBlockingClientDoes) {
  struct Case {
    const char* name;
    bool default_accept;
    Request request;
  };
  std::string binary;
  for (int i = 0; i < 300'000; ++i) binary.push_back(static_cast<char>((i * 7) % 256));
  const std::vector<Case> cases = {
      {"plain GET", true, {.method = "GET", .url = "/a?b=c", .headers = {}, .body = {}}},
      {"GET without the default Accept", false, {.method = "GET", .url = "/", .headers = {}, .body = {}}},
      {"POST with headers in order and a large binary body",
       false,
       {.method = "POST",
        .url = "/upload",
        .headers = {{"X-First", "1"}, {"accept", "text/css"}, {"X-Empty", ""}, {"Content-Type", "a/b"}},
        .body = binary}},
      {"empty POST", true, {.method = "POST", .url = "/", .headers = {}, .body = {}}},
      {"HEAD", true, {.method = "HEAD", .url = "/h", .headers = {}, .body = {}}},
      {"any token with a body", true, {.method = "PROPFIND", .url = "/dav", .headers = {}, .body = "<propfind/>"}},
      {"a path left as it is", true, {.method = "GET", .url = "/a/../b/./c", .headers = {}, .body = {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawLoopbackServer server([](const RawRequest& request) {
      if (request.request_line.starts_with("HEAD ")) return std::string("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
      return std::string("HTTP/1.1 100 Continue\r\n\r\n") +
             raw_response(302, {"Location: /elsewhere", "Set-Cookie: a=1", "Set-Cookie: b=2"}, "moved");
    });
    Request request = c.request;
    request.url = server.url(request.url);
    auto blocking = Client::create(direct_settings(c.default_accept));
    ASSERT_TRUE(blocking) << blocking.error();
    const auto sent_blocking = (*blocking)->send(request);
    const auto client = async_client(c.default_accept);
    auto pending = start(*client, request);
    const auto sent_async = outcome_of(pending).answer;

    ASSERT_TRUE(sent_blocking) << sent_blocking.error();
    ASSERT_TRUE(sent_async) << sent_async.error();
    EXPECT_EQ(sent_async->status, sent_blocking->status);
    EXPECT_EQ(sent_async->headers, sent_blocking->headers);
    EXPECT_TRUE(sent_async->body == sent_blocking->body);
    const auto seen = seen_by(server);
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[1], seen[0]) << "the two clients sent different requests";
  }
}

std::string without_elapsed_time(const std::string& error) {
  static const std::regex elapsed(R"( after [0-9]+ (ms|milliseconds))");
  return std::regex_replace(error, elapsed, " after … $1");
}

TEST(AsyncClientWire, FailsAsTheBlockingClientFails) {
  const test_support::http::RefusingPort refusing;
  const std::string url = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/";
  for (const Request& request : {Request{.method = "GET", .url = url, .headers = {}, .body = {}},
                                 Request{.method = "GET", .url = url, .headers = {{"X-Bad", "a\r\nb"}}, .body = {}},
                                 Request{.method = "BAD METHOD", .url = url, .headers = {}, .body = {}}}) {
    SCOPED_TRACE(request.method);
    auto blocking = Client::create(direct_settings());
    ASSERT_TRUE(blocking) << blocking.error();
    const auto refused_blocking = (*blocking)->send(request);
    const auto client = async_client();
    auto pending = start(*client, request);
    const auto refused_async = outcome_of(pending).answer;
    ASSERT_FALSE(refused_blocking);
    ASSERT_FALSE(refused_async);
    // libcurl's text names how long the attempt took; only that may differ.
    EXPECT_EQ(without_elapsed_time(refused_async.error()), without_elapsed_time(refused_blocking.error()));
  }
}

// libcurl keeps the time through the client's own timer: a server that
// never answers fails the exchange at the limit, as the blocking client's.
TEST(AsyncClientWire, ATimeLimitEndsAnExchangeAsTheBlockingClientsEnds) {
  const SilentPort silent;
  ClientSettings settings = direct_settings();
  // Long enough that a busy machine still connects within it, so the
  // limit is met waiting for the answer, as the texts compared expect.
  settings.total_time_limit = std::chrono::milliseconds(1500);
  const Request request{.method = "GET", .url = silent.url("/"), .headers = {}, .body = {}};
  auto blocking = Client::create(settings);
  ASSERT_TRUE(blocking) << blocking.error();
  const auto timed_out_blocking = (*blocking)->send(request);
  for (const std::size_t io_threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(io_threads) + " I/O threads");
    auto client = AsyncClient::create(settings, io_threads);
    ASSERT_TRUE(client) << client.error();
    auto pending = start(**client, request);
    const auto timed_out_async = outcome_of(pending).answer;
    ASSERT_FALSE(timed_out_blocking);
    ASSERT_FALSE(timed_out_async);
    EXPECT_EQ(without_elapsed_time(timed_out_async.error()), without_elapsed_time(timed_out_blocking.error()));
  }
}

TEST(AsyncClient, AnswersOnItsOwnThreadWithTheBodyInOneAllocation) {
  const std::string big(1024 * 1024, 'u');
  LoopbackServer server([&big](httplib::Server& routes) {
    routes.Get("/big", [&big](const httplib::Request&, httplib::Response& response) {
      response.set_content(big, "application/octet-stream");
    });
  });
  const auto client = async_client();

  auto pending = start(*client, {.method = "GET", .url = server.url("/big"), .headers = {}, .body = {}});
  const Outcome outcome = outcome_of(pending);

  ASSERT_TRUE(outcome.answer) << outcome.answer.error();
  EXPECT_NE(outcome.thread, std::this_thread::get_id());
  EXPECT_TRUE(outcome.answer->body == big);
  EXPECT_EQ(outcome.answer->body.capacity(), big.size()) << "the body grew in steps instead of taking its length";
}

// One I/O thread, and several, which share the exchanges out.
constexpr std::size_t io_thread_counts[] = {1, 3};

// Exchanges a server never answers hold no thread and hold up no other;
// cancelling their group answers each of them at once, and only them.
// Waiting exchanges spread over every I/O thread.
void exchanges_never_answered_hold_no_thread(std::size_t io_threads) {
  constexpr int never_answered = 300;
  const SilentPort silent;
  LoopbackServer server([](httplib::Server& routes) {
    routes.Get("/hello",
               [](const httplib::Request&, httplib::Response& response) { response.set_content("hi", "text/plain"); });
  });
  const auto client = async_client(true, io_threads);
  auto warm = start(*client, {.method = "GET", .url = server.url("/hello"), .headers = {}, .body = {}});
  ASSERT_TRUE(outcome_of(warm).answer);
  const long threads_before = threads_of_this_process();

  std::vector<std::future<Outcome>> waiting;
  for (int i = 0; i < never_answered; ++i)
    waiting.push_back(start(
        *client, {.method = "GET", .url = silent.url("/" + std::to_string(i)), .headers = {}, .body = {}}, "silent"));
  auto other_group = start(*client, {.method = "GET", .url = silent.url("/other"), .headers = {}, .body = {}}, "other");
  auto answered = start(*client, {.method = "GET", .url = server.url("/hello"), .headers = {}, .body = {}}, "silent");
  const Outcome hello = outcome_of(answered);
  ASSERT_TRUE(hello.answer) << hello.answer.error();
  EXPECT_EQ(hello.answer->body, "hi");
  EXPECT_EQ(threads_of_this_process(), threads_before);
  for (auto& pending : waiting) ASSERT_FALSE(is_ready(pending)) << "answered, though the server never did";

  client->cancel("silent");
  std::set<std::thread::id> completing_threads;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (auto& pending : waiting) {
    const Outcome cancelled = outcome_by(pending, deadline);
    ASSERT_FALSE(cancelled.answer);
    EXPECT_EQ(cancelled.answer.error(), cancelled_exchange_text);
    completing_threads.insert(cancelled.thread);
  }
  EXPECT_EQ(completing_threads.size(), io_threads) << "the waiting exchanges did not spread over the I/O threads";
  EXPECT_FALSE(is_ready(other_group)) << "a cancel ended another group's exchange";
  // The group goes on for exchanges handed over after the cancel.
  auto after = start(*client, {.method = "GET", .url = server.url("/hello"), .headers = {}, .body = {}}, "silent");
  EXPECT_TRUE(outcome_of(after).answer);
  client->cancel("other");
  EXPECT_EQ(outcome_of(other_group).answer.error(), cancelled_exchange_text);
}

TEST(AsyncClient, ExchangesNeverAnsweredHoldNoThreadUntilTheirGroupIsCancelled) {
  for (const std::size_t io_threads : io_thread_counts) {
    SCOPED_TRACE(std::to_string(io_threads) + " I/O threads");
    exchanges_never_answered_hold_no_thread(io_threads);
  }
}

// One exchange ends by what send gave for it, and no other: not the rest of
// its group, nor those of the same number on the other I/O threads (with
// three threads, each of three exchanges is the first of its own).
TEST(AsyncClient, CancellingOneExchangeEndsItAlone) {
  for (const std::size_t io_threads : io_thread_counts) {
    SCOPED_TRACE(std::to_string(io_threads) + " I/O threads");
    const SilentPort silent;
    const auto client = async_client(true, io_threads);
    std::vector<std::future<Outcome>> waiting;
    std::vector<ExchangeId> sent;
    for (int i = 0; i < 3; ++i) {
      auto promise = std::make_shared<std::promise<Outcome>>();
      waiting.push_back(promise->get_future());
      auto id = client->send({.method = "GET", .url = silent.url("/" + std::to_string(i)), .headers = {}, .body = {}},
                             "page", [promise](Result<Response> answer) {
                               promise->set_value({std::move(answer), std::this_thread::get_id()});
                             });
      ASSERT_TRUE(id) << id.error();
      sent.push_back(*id);
    }

    client->cancel(sent[1]);
    EXPECT_EQ(outcome_of(waiting[1]).answer.error(), cancelled_exchange_text);
    // The rest of the group still waits; its cancel ends it.
    client->cancel(sent[2]);
    EXPECT_EQ(outcome_of(waiting[2]).answer.error(), cancelled_exchange_text);
    EXPECT_FALSE(is_ready(waiting[0])) << "a cancel ended another exchange";
    client->cancel("page");
    EXPECT_EQ(outcome_of(waiting[0]).answer.error(), cancelled_exchange_text);
  }
}

// Which request of its connection each request was (1: it opened the
// connection), as a server that serves one connection at a time and keeps
// it saw them. A connection the client keeps open holds up any new one, so
// a client that opened a new connection without closing its kept one waits
// for good.
std::size_t connection_request_number(const AsyncClient& client, const RawLoopbackServer& server) {
  auto pending = start(client, test_support::http::get(server.url("/")));
  const Outcome outcome = outcome_of(pending);
  if (!outcome.answer) {
    ADD_FAILURE() << outcome.answer.error();
    return 0;
  }
  return server.requests().back().on_connection;
}

// With several I/O threads too: exchanges made one after another stay on
// the first thread and its kept connection.
void closing_idle_connections_connects_again(std::size_t io_threads) {
  const RawLoopbackServer server([](const RawRequest&) { return raw_response(200, {}, "ok"); },
                                 RawLoopbackServer::Connections::kept);
  const SilentPort silent;
  const auto client = async_client(true, io_threads);
  EXPECT_EQ(connection_request_number(*client, server), 1U);
  EXPECT_EQ(connection_request_number(*client, server), 2U) << "the kept connection was not reused";

  client->close_idle_connections();
  EXPECT_EQ(connection_request_number(*client, server), 1U) << "the kept connection outlived the close";

  // With an exchange under way the cache stays until it has ended: one on
  // each thread, so the next exchange goes to the first and its connection.
  std::vector<std::future<Outcome>> waiting;
  for (std::size_t i = 0; i < io_threads; ++i)
    waiting.push_back(start(*client, {.method = "GET", .url = silent.url("/"), .headers = {}, .body = {}}, "silent"));
  client->close_idle_connections();
  EXPECT_EQ(connection_request_number(*client, server), 2U) << "the cache closed while an exchange was under way";
  client->cancel("silent");
  for (auto& pending : waiting) EXPECT_EQ(outcome_of(pending).answer.error(), cancelled_exchange_text);
  EXPECT_EQ(connection_request_number(*client, server), 1U) << "the kept connection outlived the close";
}

TEST(AsyncClient, ClosingIdleConnectionsMakesTheNextExchangeConnectAgainOnceNoneIsUnderWay) {
  for (const std::size_t io_threads : io_thread_counts) {
    SCOPED_TRACE(std::to_string(io_threads) + " I/O threads");
    closing_idle_connections_connects_again(io_threads);
  }
}

// Answers /gather once `batch` requests have arrived, so that a burst holds
// one connection per exchange. It keeps an idle connection open for longer
// than a test waits, so only its client closes one.
class GatheringServer {
 public:
  explicit GatheringServer(std::size_t batch)
      : batch_(batch), server_([this](httplib::Server& routes) {
          routes.set_keep_alive_max_count(1000);
          routes.set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(2 * patience).count());
          routes.Get("/gather", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            const std::size_t mine = ++arrived_;
            const std::size_t round = (mine + batch_ - 1) / batch_;
            gathered_.notify_all();
            gathered_.wait_for(lock, patience, [&] { return arrived_ >= round * batch_; });
            response.set_content("gathered", "text/plain");
          });
        }) {}

  int port() const { return server_.port(); }

  // Sends `batch` exchanges at once; true once each is answered.
  bool burst(const AsyncClient& client) const {
    std::vector<std::future<Outcome>> pending;
    for (std::size_t i = 0; i < batch_; ++i)
      pending.push_back(start(client, {.method = "GET", .url = server_.url("/gather"), .headers = {}, .body = {}}));
    bool answered = true;
    for (auto& exchange : pending) {
      const Outcome outcome = outcome_of(exchange);
      EXPECT_TRUE(outcome.answer) << outcome.answer.error();
      answered = answered && outcome.answer;
    }
    return answered;
  }

 private:
  const std::size_t batch_;
  std::mutex mutex_;
  std::condition_variable gathered_;
  std::size_t arrived_ = 0;
  LoopbackServer server_;
};

// A burst keeps a connection on every I/O thread; closing the idle
// connections closes every thread's. The kernel's table tells the
// connections open (a client port may come again at once on loopback).
TEST(AsyncClient, ClosingIdleConnectionsClosesEveryThreadsKeptOnes) {
  constexpr int io_threads = 3;
  const GatheringServer server(io_threads);
  const auto client = async_client(true, io_threads);
  ASSERT_TRUE(server.burst(*client));
  EXPECT_EQ(open_connections_to(server.port()), io_threads) << "the burst did not keep a connection per exchange";
  // Each thread keeps more than one: new connections would stay open beside the kept ones.
  ASSERT_TRUE(server.burst(*client));
  EXPECT_EQ(open_connections_to(server.port()), io_threads) << "the kept connections were not reused";

  client->close_idle_connections();
  EXPECT_TRUE(test_support::eventually([&] { return open_connections_to(server.port()) == 0; }))
      << open_connections_to(server.port()) << " kept connections outlived the close";
  ASSERT_TRUE(server.burst(*client));
  EXPECT_EQ(open_connections_to(server.port()), io_threads);
}

void a_shut_down_answers_every_exchange(std::size_t io_threads) {
  const SilentPort silent;
  auto client = async_client(true, io_threads);
  std::vector<std::future<Outcome>> waiting;
  for (const char* group : {"a", "b", "c"})
    waiting.push_back(start(*client, {.method = "GET", .url = silent.url("/"), .headers = {}, .body = {}}, group));

  client->shut_down();
  for (auto& pending : waiting) {
    ASSERT_TRUE(is_ready(pending)) << "not answered by the time the shut-down returned";
    EXPECT_EQ(pending.get().answer.error(), cancelled_exchange_text);
  }
  bool called = false;
  const auto refused = client->send({.method = "GET", .url = silent.url("/"), .headers = {}, .body = {}}, "a",
                                    [&called](Result<Response>) { called = true; });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), client_shut_down_text);
  EXPECT_FALSE(called);
  client->shut_down();  // again: nothing to do
}

TEST(AsyncClient, AShutDownAnswersEveryExchangeUnderWayAndRefusesLaterOnes) {
  for (const std::size_t io_threads : io_thread_counts) {
    SCOPED_TRACE(std::to_string(io_threads) + " I/O threads");
    a_shut_down_answers_every_exchange(io_threads);
  }
}

}  // namespace
}  // namespace support::http
