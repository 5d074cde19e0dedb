#pragma once

// The stand-in cloud service, in process: plain HTTP on 127.0.0.1 (a site
// address the shell accepts for loopback), or HTTPS with a throw-away
// certificate where TLS matters. It checks what the cloud service's contract
// states and copies no logic of the shell.
//
// Every request needs "authorization": "Bearer ", the shell's credential
// prefix and a token the test accepted (accept_token); anything else is a
// 401 with a JSON body. Routes:
//   GET /desktop/client/fonts       200 {"projects": …} (set_projects)
//   any method on /desktop/client/font_ticket, /fonts/…, /glyphs…,
//   /designer/…, /api/charsets…     200 application/json echo: method, path,
//                                   query (raw, null without "?"),
//                                   header_lines, body_base64
//   GET /desktop/client/image       the image bytes (set_image; image/png)
//   GET /desktop/client/export      application/octet-stream (set_export)
//   any other                       404 JSON
// An override for a path (override_route) answers in place of its route:
// status, header lines, body, after a delay, and when told, held until the
// test releases it (release_held), or with its connection closed halfway
// through the body (close_mid_body). Every request is recorded first (over
// HTTPS without the head as sent: method and header lines as the library
// read them). program/main.cpp serves it as a program of its own
// (test_cloud_service), for trying the shell by hand.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/http/self_signed_certificate.hpp"

namespace test_support::cloud_service {

using Json = nlohmann::ordered_json;

struct ServiceRequest {
  std::string method;
  std::string path;    // as the library decoded it
  std::string target;  // the path and query as sent, nothing decoded
  std::optional<std::string> query;
  std::vector<std::string> header_lines;  // "Name: value", in order, repeats kept
  std::string body;
  int client_port = 0;

  // The values of every header line with this name (ASCII case-insensitive).
  std::vector<std::string> header_values(std::string_view name) const;
};

struct RouteAnswer {
  int status = 200;
  std::vector<std::string> header_lines;  // "Name: value"
  std::string body;
  std::chrono::milliseconds delay{0};
  bool hold = false;  // until release_held()
  // The head announces the whole body, then half of it goes out and the
  // connection closes.
  bool close_mid_body = false;
};

class CloudService {
 public:
  CloudService();
  explicit CloudService(const test_support::http::SelfSignedCertificate& identity);
  ~CloudService();
  CloudService(const CloudService&) = delete;
  CloudService& operator=(const CloudService&) = delete;

  // "http://127.0.0.1:<port>" (https for the TLS service).
  std::string site_url() const;
  int port() const;

  void accept_token(const std::string& token);
  void set_projects(Json projects);
  void set_image(std::string content_type, std::string bytes);
  void set_export(std::string bytes);
  void override_route(const std::string& path, RouteAnswer answer);

  // Lets every held answer go, and those held later too.
  void release_held();
  // Requests held right now.
  std::size_t held() const;

  // Called with each request as it is recorded and whether its credential
  // was accepted, on the server's thread, one request at a time.
  void on_request(std::function<void(const ServiceRequest&, bool accepted)> observer);

  std::vector<ServiceRequest> requests() const;
  // Polls until `count` requests are recorded; false after a generous bound.
  bool wait_for_requests(std::size_t count) const;
  bool wait_for_held(std::size_t count) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  struct Server;
  std::unique_ptr<Server> server_;
};

}  // namespace test_support::cloud_service
