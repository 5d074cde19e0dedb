#pragma once

// What the tests of AsyncClient share: an exchange's outcome to come and
// the thread that told it, a loopback port whose connections are never
// served, and a server that answers with the client port of each request.

#include <chrono>
#include <cstddef>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/http/loopback_server.hpp"
#include "support/http/async_client.hpp"

namespace test_support::http {

inline constexpr auto async_patience = std::chrono::seconds(30);

// What one exchange came to, and on which thread the completion ran.
struct Outcome {
  support::Result<support::http::Response> answer = support::fail(std::string("no answer"));
  std::thread::id thread;
};

// Sends and gives the future outcome; a send that fails is an outcome too.
std::future<Outcome> start(const support::http::AsyncClient& client, support::http::Request request,
                           std::string group = "g");

// The outcome, or "no answer in time" past `deadline`.
Outcome outcome_by(std::future<Outcome>& pending, std::chrono::steady_clock::time_point deadline);
Outcome outcome_of(std::future<Outcome>& pending);  // within async_patience

bool is_ready(std::future<Outcome>& pending);

// A GET without headers or body.
support::http::Request get(std::string url);

// A loopback port whose connections complete but are never accepted, unless
// a test counts them: a request sent there is never read, let alone
// answered, and no thread of this process serves it.
class SilentPort {
 public:
  SilentPort();
  ~SilentPort();
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const;

  // How many connections have come so far; each is then held open, unread.
  std::size_t connections();

 private:
  int socket_ = -1;
  int port_ = 0;
  std::vector<int> accepted_;
};

// Serves /port, answering the client port of the connection it came on.
LoopbackServer port_server();

// The client port a GET /port went out on, or the exchange's error.
std::string port_used(const support::http::AsyncClient& client, const LoopbackServer& server);

}  // namespace test_support::http
