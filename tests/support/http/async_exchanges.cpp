/*
 * Helpers that turn the async client's callback into a future of an Outcome, holding the answer
 * and the id of the thread that gave it, and wait on that future with a deadline. SilentPort
 * listens on loopback and never answers; connections it accepts stay open until it is destroyed.
 * port_server and port_used report which client port a server saw.
 */
#include "async_exchanges.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include "common/http/loopback_socket.hpp"

namespace test_support::http {

using support::Result;
using support::http::AsyncClient;
using support::http::Request;
using support::http::Response;

std::future<Outcome> start(const AsyncClient& client, Request request, std::string group) {
  // The promise is shared so the callback can hold it after this call returns.
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  auto sent = client.send(std::move(request), std::move(group), [promise](Result<Response> answer) {
    promise->set_value({std::move(answer), std::this_thread::get_id()});
  });
  // When send refuses, the refusal is set here instead, with the calling thread's id.
  if (!sent) promise->set_value({support::fail(std::move(sent).error()), std::this_thread::get_id()});
  return future;
}

Outcome outcome_by(std::future<Outcome>& pending, std::chrono::steady_clock::time_point deadline) {
  if (pending.wait_until(deadline) != std::future_status::ready)
    return {support::fail(std::string("no answer in time")), {}};
  return pending.get();
}

Outcome outcome_of(std::future<Outcome>& pending) {
  return outcome_by(pending, std::chrono::steady_clock::now() + async_patience);
}

bool is_ready(std::future<Outcome>& pending) {
  return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

Request get(std::string url) { return {.method = "GET", .url = std::move(url), .headers = {}, .body = {}}; }

SilentPort::SilentPort() {
  // Non-blocking, with a backlog of 4096, so many connections can wait in the queue without being
  // accepted or answered.
  const LoopbackSocket listening = bind_loopback(SOCK_NONBLOCK, 4096, "no silent loopback port");
  socket_ = listening.fd;
  port_ = listening.port;
}

SilentPort::~SilentPort() {
  for (const int connection : accepted_) ::close(connection);
  ::close(socket_);
}

std::string SilentPort::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::size_t SilentPort::connections() {
  // The loop stops at the first failure of accept4, such as an empty queue, and the count includes
  // earlier calls.
  for (int connection; (connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
    accepted_.push_back(connection);
  return accepted_.size();
}

LoopbackServer port_server() {
  return LoopbackServer([](httplib::Server& routes) {
    routes.set_keep_alive_max_count(1000);
    routes.Get("/port", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(std::to_string(request.remote_port), "text/plain");
    });
  });
}

std::string port_used(const AsyncClient& client, const LoopbackServer& server) {
  auto pending = start(client, get(server.url("/port")));
  const Outcome outcome = outcome_of(pending);
  // A failed exchange gives its error text in place of a port, so a comparison of ports shows it.
  return outcome.answer ? outcome.answer->body : outcome.answer.error();
}

}  // namespace test_support::http
