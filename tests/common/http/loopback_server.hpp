#pragma once

// An HTTP or HTTPS server on 127.0.0.1 for tests, on a free port, serving
// from its own threads until it goes out of scope.
//
//   LoopbackServer server([](httplib::Server& routes) {
//     routes.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
//       res.set_content("hi", "text/plain");
//     });
//   });
//   client.send({.method = "GET", .url = server.url("/hello")});
//
// Handlers run on server threads: state they share with the test needs a
// lock (the network is no synchronisation a race detector sees).

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "common/http/self_signed_certificate.hpp"

namespace test_support::http {

class LoopbackServer {
 public:
  using Routes = std::function<void(httplib::Server&)>;

  // Plain HTTP. `routes` registers the handlers before the server starts.
  explicit LoopbackServer(const Routes& routes);
  // HTTPS with `identity`, which must outlive the server.
  LoopbackServer(const SelfSignedCertificate& identity, const Routes& routes);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string base_url() const;                  // "http://127.0.0.1:<port>"
  std::string url(std::string_view path) const;  // base_url() + path

 private:
  void start(const Routes& routes);

  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  int port_ = 0;
  std::thread thread_;
};

// Runs `server`, bound already, on a thread of its own, and returns that
// thread once the server accepts connections: httplib's stop() does nothing
// to a server that is not running yet, so a server stopped any earlier would
// wait in accept() for ever and its thread would never end. Throws when the
// server does not start.
std::thread listen_in_background(httplib::Server& server);

}  // namespace test_support::http
