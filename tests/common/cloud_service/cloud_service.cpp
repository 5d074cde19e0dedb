/*
 * Records each incoming request, checks its bearer credential against the accepted tokens, then
 * answers from a per-path override or from the fixed routes. State is held by a shared_ptr that
 * the CloudService and every route handler copy, so handlers keep it alive while they run. One
 * mutex guards all of it, and one condition variable wakes both held handlers and tests waiting
 * for requests or holds. Server owns either the plain head-keeping server with its listening
 * thread or the TLS loopback server. The destructor releases held answers before tearing the
 * server down, so no handler stays blocked while the server stops.
 */
#include "common/cloud_service/cloud_service.hpp"

#include <httplib.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "cloud/bearer_credential.hpp"
#include "common/http/loopback_server.hpp"
#include "common/local_runtime/program/head_keeping_server.hpp"
#include "common/local_runtime/program/request_head.hpp"
#include "support/text/base64.hpp"

namespace test_support::cloud_service {

namespace {

// Bound for wait_for_requests and wait_for_held: after 30 seconds without the condition they
// return false.
constexpr auto patience = std::chrono::seconds(30);

// Lengths must match before any character is compared, so "Authorization" equals "authorization"
// but "auth" never matches it.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Only font_ticket must match exactly; the rest are prefixes, and "/glyphs" has no trailing slash,
// so "/glyphsets" is echoed too.
bool is_forwarded_family(const std::string& path) {
  return path == "/desktop/client/font_ticket" || path.starts_with("/fonts/") || path.starts_with("/glyphs") ||
         path.starts_with("/designer/") || path.starts_with("/api/charsets");
}

}  // namespace

// Splits each line at its first colon and skips spaces after it, so "Authorization:  Bearer x"
// gives "Bearer x"; lines without a colon are skipped, and a name with nothing after its colon
// gives an empty value.
std::vector<std::string> ServiceRequest::header_values(std::string_view name) const {
  std::vector<std::string> values;
  for (const std::string& line : header_lines) {
    const auto colon = line.find(':');
    if (colon == std::string::npos || !same_name(std::string_view(line).substr(0, colon), name)) continue;
    const auto value = line.find_first_not_of(' ', colon + 1);
    values.push_back(value == std::string::npos ? std::string() : line.substr(value));
  }
  return values;
}

struct CloudService::State {
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::set<std::string> tokens;
  Json projects = Json::array();
  std::string image_type = "image/png";
  std::string image_bytes = "\x89PNG\r\n\x1a\nstand-in";
  std::string export_bytes = "OTTO stand-in font";
  std::map<std::string, RouteAnswer> overrides;
  std::vector<ServiceRequest> requests;
  std::function<void(const ServiceRequest&, bool)> observer;
  // One-way: once set, every held handler and every later hold passes at once.
  bool released = false;
  // Handlers currently blocked in a hold; raised before waiting and lowered after, under the
  // mutex.
  std::size_t held = 0;

  void serve(const httplib::Request& request, httplib::Response& response) {
    ServiceRequest seen;
    // Over plain HTTP this is the head as sent; over HTTPS it is null, so the library's parsed
    // method and headers are used instead.
    const stand_in::RequestHead* head = stand_in::current_request_head();
    seen.method = head != nullptr ? head->method : request.method;
    seen.path = request.path;
    seen.target = request.target;
    // The query exists only when "?" is present, so "/a?" records an empty query and "/a" records
    // none.
    if (const auto mark = request.target.find('?'); mark != std::string::npos)
      seen.query = request.target.substr(mark + 1);
    if (head != nullptr) {
      seen.header_lines = head->header_lines;
    } else {
      for (const auto& [name, value] : request.headers) seen.header_lines.push_back(name + ": " + value);
    }
    seen.body = request.body;
    seen.client_port = request.remote_port;

    // The lock is held from recording through the override lookup, so observer calls and route
    // choices happen one request at a time.
    std::unique_lock lock(mutex);
    requests.push_back(seen);
    changed.notify_all();

    const auto authorization = seen.header_values("authorization");
    // The prefix comes from the credential of an empty token; a request with two authorization
    // lines, or with a token never accepted, is refused.
    const std::string prefix = cloud::bearer_credential("");
    const bool signed_in = authorization.size() == 1 && authorization.front().starts_with(prefix) &&
                           tokens.contains(authorization.front().substr(prefix.size()));
    // The observer sees every request, refused ones included, before any answer is written.
    if (observer) observer(seen, signed_in);
    if (!signed_in) {
      response.status = 401;
      response.set_content(R"({"error":"unauthorized"})", "application/json");
      return;
    }

    if (const auto found = overrides.find(seen.path); found != overrides.end()) {
      const RouteAnswer answer = found->second;
      // The wait releases the mutex, so other requests and test calls proceed while this one is
      // held; the notify lets wait_for_held see the new count.
      if (answer.hold) {
        ++held;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
        --held;
      }
      // Unlocked before the delay, so a slow answer does not stall other requests.
      lock.unlock();
      std::this_thread::sleep_for(answer.delay);
      response.status = answer.status;
      for (const std::string& line : answer.header_lines) {
        const auto colon = line.find(':');
        response.set_header(line.substr(0, colon), line.substr(line.find_first_not_of(' ', colon + 1)));
      }
      // The full length is announced, yet only the first half is written; for an 11-byte body, 5
      // bytes go out.
      if (answer.close_mid_body) {
        const std::string half = answer.body.substr(0, answer.body.size() / 2);
        response.set_content_provider(answer.body.size(), "application/json",
                                      [half](std::size_t, std::size_t, httplib::DataSink& sink) {
                                        sink.write(half.data(), half.size());
                                        return false;  // the library then closes the connection
                                      });
        return;
      }
      response.body = answer.body;
      return;
    }

    // A GET on fonts returns the projects; any other method on the same path falls through to the
    // echo.
    if (seen.path == "/desktop/client/fonts" && seen.method == "GET") {
      response.set_content(Json{{"projects", projects}}.dump(), "application/json");
    } else if (seen.path == "/desktop/client/fonts" || is_forwarded_family(seen.path)) {
      const Json echo = {{"method", seen.method},
                         {"path", seen.path},
                         {"query", seen.query ? Json(*seen.query) : Json(nullptr)},
                         {"header_lines", seen.header_lines},
                         {"body_base64", support::text::encode_base64(seen.body)}};
      // The replace handler keeps odd bytes in headers or path from throwing during dump; the body
      // is base64, so its raw bytes survive intact.
      response.set_content(echo.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
    } else if (seen.path == "/desktop/client/image" && seen.method == "GET") {
      response.set_content(image_bytes, image_type);
    } else if (seen.path == "/desktop/client/export" && seen.method == "GET") {
      response.set_content(export_bytes, "application/octet-stream");
    } else {
      response.status = 404;
      response.set_content(R"({"error":"not found"})", "application/json");
    }
  }
};

// Each constructor sets exactly one of plain or tls, and site_url and port choose by whether tls
// is set.
struct CloudService::Server {
  // Plain HTTP keeps each head as sent; HTTPS goes through the library's own server.
  std::unique_ptr<stand_in::HeadKeepingServer> plain;
  std::thread plain_thread;
  int plain_port = 0;
  std::unique_ptr<test_support::http::LoopbackServer> tls;

  // The server must stop before the thread is joined, or the join would wait on a listener that
  // never returns.
  ~Server() {
    if (plain) {
      plain->stop();
      if (plain_thread.joinable()) plain_thread.join();
    }
  }
};

namespace {

// The ".*" pattern sends every path for these six methods to serve; each handler copy holds the
// shared_ptr, keeping State alive.
void add_routes(httplib::Server& server, const std::shared_ptr<CloudService::State>& state) {
  auto handler = [state](const httplib::Request& request, httplib::Response& response) {
    state->serve(request, response);
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);
}

}  // namespace

// Routes are registered before listening starts; the one-second keep-alive makes idle connections
// close quickly.
CloudService::CloudService() : state_(std::make_shared<State>()), server_(std::make_unique<Server>()) {
  server_->plain = std::make_unique<stand_in::HeadKeepingServer>();
  server_->plain->set_keep_alive_timeout(1);
  add_routes(*server_->plain, state_);
  server_->plain_port = server_->plain->bind_to_any_port("127.0.0.1");
  server_->plain_thread = test_support::http::listen_in_background(*server_->plain);
}

// The routes are added through the loopback server's setup callback, with State shared the same
// way.
CloudService::CloudService(const test_support::http::SelfSignedCertificate& identity)
    : state_(std::make_shared<State>()), server_(std::make_unique<Server>()) {
  server_->tls = std::make_unique<test_support::http::LoopbackServer>(
      identity, [state = state_](httplib::Server& routes) { add_routes(routes, state); });
}

// Releasing first lets held handlers return, so the server can stop and join during
// server_.reset().
CloudService::~CloudService() {
  release_held();
  server_.reset();
}

std::string CloudService::site_url() const {
  if (server_->tls) return server_->tls->base_url();
  return "http://127.0.0.1:" + std::to_string(server_->plain_port);
}

int CloudService::port() const { return server_->tls ? server_->tls->port() : server_->plain_port; }

void CloudService::accept_token(const std::string& token) {
  std::lock_guard lock(state_->mutex);
  state_->tokens.insert(token);
}

void CloudService::set_projects(Json projects) {
  std::lock_guard lock(state_->mutex);
  state_->projects = std::move(projects);
}

void CloudService::set_image(std::string content_type, std::string bytes) {
  std::lock_guard lock(state_->mutex);
  state_->image_type = std::move(content_type);
  state_->image_bytes = std::move(bytes);
}

void CloudService::set_export(std::string bytes) {
  std::lock_guard lock(state_->mutex);
  state_->export_bytes = std::move(bytes);
}

// A later override for the same path replaces the earlier one; the key is the decoded path alone,
// so a query string never affects the match.
void CloudService::override_route(const std::string& path, RouteAnswer answer) {
  std::lock_guard lock(state_->mutex);
  state_->overrides[path] = std::move(answer);
}

void CloudService::release_held() {
  std::lock_guard lock(state_->mutex);
  state_->released = true;
  state_->changed.notify_all();
}

std::size_t CloudService::held() const {
  std::lock_guard lock(state_->mutex);
  return state_->held;
}

void CloudService::on_request(std::function<void(const ServiceRequest&, bool accepted)> observer) {
  std::lock_guard lock(state_->mutex);
  state_->observer = std::move(observer);
}

std::vector<ServiceRequest> CloudService::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

// Counts every recorded request, refused ones included.
bool CloudService::wait_for_requests(std::size_t count) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, patience, [&] { return state_->requests.size() >= count; });
}

bool CloudService::wait_for_held(std::size_t count) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, patience, [&] { return state_->held >= count; });
}

}  // namespace test_support::cloud_service
