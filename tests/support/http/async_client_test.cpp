// The client whose exchanges hold no thread: what it sends and receives is
// what the blocking client sends and receives; exchanges a server never
// answers hold no thread and hold up no other; a group is cancelled at
// once, and so is one exchange; idle connections close; a shut-down answers
// what is under way.

#include "support/http/async_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/eventually.hpp"
#include "common/http/direct_client.hpp"
#include "common/http/loopback_server.hpp"
#include "common/http/raw_loopback_server.hpp"
#include "common/http/refusing_port.hpp"
#include "support/http/client.hpp"

namespace support::http {
namespace {

using test_support::http::LoopbackServer;
using test_support::http::raw_response;
using test_support::http::RawLoopbackServer;
using test_support::http::RawRequest;

constexpr auto patience = std::chrono::seconds(30);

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

// What one exchange came to, and on which thread the completion ran.
struct Outcome {
  Result<Response> answer = fail(std::string("no answer"));
  std::thread::id thread;
};

// Sends and gives the future outcome; a send that fails is an outcome too.
std::future<Outcome> start(const AsyncClient& client, Request request, std::string group = "g") {
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  auto sent = client.send(std::move(request), std::move(group), [promise](Result<Response> answer) {
    promise->set_value({std::move(answer), std::this_thread::get_id()});
  });
  if (!sent) promise->set_value({fail(std::move(sent).error()), std::this_thread::get_id()});
  return future;
}

Outcome outcome_by(std::future<Outcome>& pending, std::chrono::steady_clock::time_point deadline) {
  if (pending.wait_until(deadline) != std::future_status::ready) return {fail(std::string("no answer in time")), {}};
  return pending.get();
}

Outcome outcome_of(std::future<Outcome>& pending) {
  return outcome_by(pending, std::chrono::steady_clock::now() + patience);
}

bool is_ready(std::future<Outcome>& pending) {
  return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

long threads_of_this_process() {
  long count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// A loopback port whose connections complete but are never accepted, unless
// a test counts them: a request sent there is never read, let alone
// answered, and no thread of this process serves it.
class SilentPort {
 public:
  SilentPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(socket_, 4096) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("no silent loopback port");
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() {
    for (const int connection : accepted_) ::close(connection);
    ::close(socket_);
  }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // How many connections have come so far; each is then held open, unread.
  std::size_t connections() {
    for (int connection; (connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
      accepted_.push_back(connection);
    return accepted_.size();
  }

 private:
  int socket_ = -1;
  int port_ = 0;
  std::vector<int> accepted_;
};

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

// Serves /port, answering the client port of the connection it came on.
LoopbackServer port_server() {
  return LoopbackServer([](httplib::Server& routes) {
    routes.set_keep_alive_max_count(1000);
    routes.Get("/port", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(std::to_string(request.remote_port), "text/plain");
    });
  });
}

std::string port_used(const AsyncClient& client, const LoopbackServer& server) {
  auto pending = start(client, {.method = "GET", .url = server.url("/port"), .headers = {}, .body = {}});
  const Outcome outcome = outcome_of(pending);
  return outcome.answer ? outcome.answer->body : outcome.answer.error();
}

// A host's connections are capped over all I/O threads together: each
// thread opens its share of the cap, rounded down, and the exchanges past it
// wait without a connection, while another host's exchange goes ahead; once
// connections are free again, they go on.
TEST(AsyncClient, ConnectionsToOneHostStayWithinTheCapWhileOtherHostsAreServed) {
  struct Case {
    std::size_t io_threads;
    std::size_t cap;
    std::size_t connections;
  };
  constexpr int waiting_count = 40;
  for (const Case& c : {Case{1, 8, 8}, Case{4, 8, 8}, Case{3, 8, 6}}) {
    SCOPED_TRACE(std::to_string(c.io_threads) + " I/O threads, a cap of " + std::to_string(c.cap));
    SilentPort silent;
    const LoopbackServer other = port_server();
    ClientSettings settings = direct_settings();
    settings.max_connections_per_host = c.cap;
    const auto client = AsyncClient::create(settings, c.io_threads);
    ASSERT_TRUE(client) << client.error();
    std::vector<std::future<Outcome>> waiting;
    for (int i = 0; i < waiting_count; ++i)
      waiting.push_back(
          start(**client, {.method = "GET", .url = silent.url("/"), .headers = {}, .body = {}}, "silent"));

    EXPECT_TRUE(test_support::eventually([&] { return silent.connections() >= c.connections; }))
        << silent.connections() << " connections";
    const std::string other_port = port_used(**client, other);
    EXPECT_THAT(other_port, testing::MatchesRegex("[0-9]+")) << "the other host's exchange waited";
    EXPECT_EQ(silent.connections(), c.connections);
    for (auto& pending : waiting) EXPECT_FALSE(is_ready(pending));

    (*client)->cancel("silent");
    for (auto& pending : waiting) EXPECT_EQ(outcome_of(pending).answer.error(), cancelled_exchange_text);

    // A burst past the cap to a host that answers: the exchanges that waited
    // get a connection as earlier ones end.
    std::vector<std::future<Outcome>> burst;
    for (int i = 0; i < waiting_count; ++i)
      burst.push_back(start(**client, {.method = "GET", .url = other.url("/port"), .headers = {}, .body = {}}));
    for (auto& pending : burst) {
      const Outcome outcome = outcome_of(pending);
      EXPECT_TRUE(outcome.answer) << outcome.answer.error();
    }
  }
}

// All hosts' connections together are capped too, over all I/O threads:
// each thread opens its share of the total, rounded down, whatever hosts its
// exchanges go to, even where each host's cap would allow more. Past it an
// exchange to any host waits without a connection, and goes ahead once
// connections are free again.
TEST(AsyncClient, ConnectionsToAllHostsTogetherStayWithinTheTotal) {
  struct Case {
    std::size_t io_threads;
    std::size_t per_host;
    std::size_t total;
    std::size_t connections;
  };
  constexpr int hosts = 4;
  constexpr int waiting_each = 20;
  for (const Case& c : {Case{1, 4, 10, 10}, Case{4, 4, 10, 8}, Case{3, 6, 8, 6}}) {
    SCOPED_TRACE(std::to_string(c.io_threads) + " I/O threads, " + std::to_string(c.per_host) + " to a host, " +
                 std::to_string(c.total) + " in all");
    std::vector<std::unique_ptr<SilentPort>> silent;
    for (int i = 0; i < hosts; ++i) silent.push_back(std::make_unique<SilentPort>());
    const auto connections = [&] {
      std::size_t sum = 0;
      for (const auto& port : silent) sum += port->connections();
      return sum;
    };
    const LoopbackServer other = port_server();
    ClientSettings settings = direct_settings();
    settings.max_connections_per_host = c.per_host;
    settings.max_total_connections = c.total;
    const auto client = AsyncClient::create(settings, c.io_threads);
    ASSERT_TRUE(client) << client.error();
    std::vector<std::future<Outcome>> waiting;
    for (const auto& port : silent) {
      for (int i = 0; i < waiting_each; ++i)
        waiting.push_back(
            start(**client, {.method = "GET", .url = port->url("/"), .headers = {}, .body = {}}, "silent"));
    }

    EXPECT_TRUE(test_support::eventually([&] { return connections() >= c.connections; }))
        << connections() << " connections";
    auto queued = start(**client, {.method = "GET", .url = other.url("/port"), .headers = {}, .body = {}});
    EXPECT_EQ(connections(), c.connections);
    for (auto& pending : waiting) EXPECT_FALSE(is_ready(pending));

    (*client)->cancel("silent");
    for (auto& pending : waiting) EXPECT_EQ(outcome_of(pending).answer.error(), cancelled_exchange_text);
    const Outcome went_ahead = outcome_of(queued);
    EXPECT_TRUE(went_ahead.answer) << went_ahead.answer.error();
    EXPECT_EQ(connections(), c.connections) << "connections opened past the total";
  }
}

// A connection kept idle does not hold a place in the total: an exchange to
// another host closes it and goes ahead.
TEST(AsyncClient, AnIdleConnectionMakesRoomForAnotherHostAtTheTotal) {
  const LoopbackServer first = port_server();
  const LoopbackServer second = port_server();
  ClientSettings settings = direct_settings();
  settings.max_total_connections = 1;
  const auto client = AsyncClient::create(settings);
  ASSERT_TRUE(client) << client.error();
  EXPECT_THAT(port_used(**client, first), testing::MatchesRegex("[0-9]+"));
  EXPECT_THAT(port_used(**client, second), testing::MatchesRegex("[0-9]+")) << "the idle connection held its place";
  EXPECT_THAT(port_used(**client, first), testing::MatchesRegex("[0-9]+"));
}

// With several I/O threads too: exchanges made one after another stay on
// the first thread and its kept connection.
void closing_idle_connections_connects_again(std::size_t io_threads) {
  const LoopbackServer server = port_server();
  const SilentPort silent;
  const auto client = async_client(true, io_threads);
  const std::string first = port_used(*client, server);
  EXPECT_EQ(port_used(*client, server), first) << "the kept connection was not reused";

  client->close_idle_connections();
  const std::string second = port_used(*client, server);
  EXPECT_NE(second, first);

  // With an exchange under way the cache stays until it has ended: one on
  // each thread, so the next exchange goes to the first and its connection.
  std::vector<std::future<Outcome>> waiting;
  for (std::size_t i = 0; i < io_threads; ++i)
    waiting.push_back(start(*client, {.method = "GET", .url = silent.url("/"), .headers = {}, .body = {}}, "silent"));
  client->close_idle_connections();
  EXPECT_EQ(port_used(*client, server), second);
  client->cancel("silent");
  for (auto& pending : waiting) EXPECT_EQ(outcome_of(pending).answer.error(), cancelled_exchange_text);
  EXPECT_NE(port_used(*client, server), second);
}

TEST(AsyncClient, ClosingIdleConnectionsMakesTheNextExchangeConnectAgainOnceNoneIsUnderWay) {
  for (const std::size_t io_threads : io_thread_counts) {
    SCOPED_TRACE(std::to_string(io_threads) + " I/O threads");
    closing_idle_connections_connects_again(io_threads);
  }
}

// Answers /gather with the client port of its connection once `batch`
// requests have arrived, so that a burst holds one connection per exchange.
class GatheringServer {
 public:
  explicit GatheringServer(std::size_t batch)
      : batch_(batch), server_([this](httplib::Server& routes) {
          routes.set_keep_alive_max_count(1000);
          routes.Get("/gather", [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            const std::size_t mine = ++arrived_;
            const std::size_t round = (mine + batch_ - 1) / batch_;
            gathered_.notify_all();
            gathered_.wait_for(lock, patience, [&] { return arrived_ >= round * batch_; });
            response.set_content(std::to_string(request.remote_port), "text/plain");
          });
        }) {}

  // The ports of `batch` exchanges sent at once.
  std::set<std::string> burst(const AsyncClient& client) const {
    std::vector<std::future<Outcome>> pending;
    for (std::size_t i = 0; i < batch_; ++i)
      pending.push_back(start(client, {.method = "GET", .url = server_.url("/gather"), .headers = {}, .body = {}}));
    std::set<std::string> ports;
    for (auto& exchange : pending) {
      const Outcome outcome = outcome_of(exchange);
      ports.insert(outcome.answer ? outcome.answer->body : outcome.answer.error());
    }
    return ports;
  }

 private:
  const std::size_t batch_;
  std::mutex mutex_;
  std::condition_variable gathered_;
  std::size_t arrived_ = 0;
  LoopbackServer server_;
};

// A burst keeps a connection on every I/O thread; closing the idle
// connections closes every thread's.
TEST(AsyncClient, ClosingIdleConnectionsClosesEveryThreadsKeptOnes) {
  constexpr std::size_t io_threads = 3;
  const GatheringServer server(io_threads);
  const auto client = async_client(true, io_threads);
  const std::set<std::string> first = server.burst(*client);
  ASSERT_EQ(first.size(), io_threads) << "the burst did not hold a connection per exchange";
  EXPECT_EQ(server.burst(*client), first) << "the kept connections were not reused";

  client->close_idle_connections();
  const std::set<std::string> second = server.burst(*client);
  std::vector<std::string> reused;
  std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(reused));
  EXPECT_TRUE(reused.empty()) << "a kept connection outlived the close: port " << reused.front();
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
