#include "common/http/loopback_server.hpp"

#include <chrono>
#include <stdexcept>

namespace test_support::http {

namespace {

// Enough workers that a test's concurrent keep-alive connections do not
// wait for one another.
constexpr std::size_t worker_count = 16;

// The library gives up on a peer that sends or takes nothing for 5 s, which
// a loaded machine can hold a client for; the exchange was then cut short.
constexpr auto transfer_patience = std::chrono::seconds(60);

}  // namespace

LoopbackServer::LoopbackServer(const Routes& routes) : server_(std::make_unique<httplib::Server>()), scheme_("http") {
  start(routes);
}

LoopbackServer::LoopbackServer(const SelfSignedCertificate& identity, const Routes& routes)
    : server_(std::make_unique<httplib::SSLServer>(identity.certificate_file().c_str(), identity.key_file().c_str())),
      scheme_("https") {
  if (!server_->is_valid()) throw std::runtime_error("the HTTPS test server could not load its certificate");
  start(routes);
}

void LoopbackServer::start(const Routes& routes) {
  server_->new_task_queue = [] { return new httplib::ThreadPool(worker_count); };
  // Responses go out in several writes; without this each small response
  // waits for the client's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
  server_->set_read_timeout(transfer_patience);
  server_->set_write_timeout(transfer_patience);
  routes(*server_);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test server could not bind to 127.0.0.1");
  thread_ = listen_in_background(*server_);
}

LoopbackServer::~LoopbackServer() {
  server_->stop();
  thread_.join();
}

std::string LoopbackServer::base_url() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }

std::string LoopbackServer::url(std::string_view path) const { return base_url() + std::string(path); }

std::thread listen_in_background(httplib::Server& server) {
  std::thread listening([&server] { server.listen_after_bind(); });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server.is_running() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!server.is_running()) {
    listening.join();  // listen_after_bind() has failed and returned
    throw std::runtime_error("the test server did not start");
  }
  return listening;
}

}  // namespace test_support::http
