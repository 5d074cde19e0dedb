/*
 * Builds the route table for the relay tests and benchmark. A handler either answers from the
 * request (echo, answer_as_told) or serves a fixed shared buffer. Otherwise it acts on the
 * connection through serving_connection.hpp, leaving it unanswered, dropping it or cutting the
 * body short. add_for repeats one handler per method, because each Route pairs a single method
 * with a pattern. Handlers that act on the connection write their record themselves first, since
 * the client may see the connection end before the handler returns.
 */
#include "relay_routes.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "bytes.hpp"
#include "request_head.hpp"
#include "serving_connection.hpp"

namespace stand_in {

namespace {

constexpr std::size_t small_size = 256;
constexpr std::size_t big_size = 1024 * 1024;
// The Content-Length /cut promises, and the bytes actually sent before the provider gives up: 10
// of 1000.
constexpr std::size_t cut_announced = 1000;
constexpr std::size_t cut_sent = 10;

// One route per method, all answered alike.
void add_for(std::vector<Route>& routes, const std::vector<std::string>& methods, const std::string& pattern,
             const RouteHandler& handler) {
  for (const std::string& method : methods) routes.push_back({method, pattern, handler});
}

// "abc…z" repeated, cut to `size`; shared, as every route table entry and
// every copy of a handler holds it.
std::shared_ptr<const std::string> bytes_of_size(std::size_t size) {
  static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz";
  auto bytes = std::make_shared<std::string>();
  // Reserves room for the whole last alphabet run, so the loop never reallocates. For 256 it
  // appends 26 bytes ten times, reaching 260 (within 282), then cuts back to 256.
  bytes->reserve(size + alphabet.size());
  while (bytes->size() < size) bytes->append(alphabet);
  bytes->resize(size);
  return bytes;
}

Json raw_query(const httplib::Request& request) {
  const auto mark = request.target.find('?');
  // Only the first '?' splits. "/echo?a?b" gives "a?b", "/echo?" gives an empty string, and a
  // target with no '?' gives null.
  if (mark == std::string::npos) return nullptr;
  return request.target.substr(mark + 1);
}

void echo(const httplib::Request& request, httplib::Response& response, RequestRecord&) {
  // The head read off the wire keeps unknown methods and the header order. Without one, the
  // library's method and an empty list are used instead.
  const RequestHead* head = current_request_head();
  const Json answer = {{"method", head != nullptr ? head->method : request.method},
                       {"path", request.path},
                       {"query", raw_query(request)},
                       {"header_lines", head != nullptr ? Json(head->header_lines) : Json::array()},
                       {"body", request.body},
                       {"body_hex", to_hex(request.body)}};
  // The replace handler turns bytes that are not UTF-8 into U+FFFD instead of throwing. body_hex
  // keeps them exact.
  response.set_content(answer.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void answer_as_told(const httplib::Request& request, httplib::Response& response, RequestRecord&) {
  response.status = request.has_param("status") ? std::stoi(request.get_param_value("status")) : 200;
  // Each h value is split at its first colon, so "X-A:1:2" sends X-A with "1:2". A value with no
  // colon is skipped. Repeated names all stay, since headers is a multimap.
  for (std::size_t i = 0; i < request.get_param_value_count("h"); ++i) {
    const std::string line = request.get_param_value("h", i);
    const auto colon = line.find(':');
    // Straight into the map: set_header would drop a value holding a CR,
    // which is what some tests mean to send.
    if (colon != std::string::npos) response.headers.emplace(line.substr(0, colon), line.substr(colon + 1));
  }
  // Empty when no body parameter is given.
  response.body = request.get_param_value("body");
}

void never_answer(const httplib::Request&, httplib::Response&, RequestRecord& record) {
  // Written before the wait, because the handler does not return until the client closes.
  record.write();
  wait_for_client_to_close();
  drop_current_connection();
}

void drop_when_reused(const httplib::Request&, httplib::Response& response, RequestRecord& record) {
  const std::size_t place = request_place_on_connection();
  record.add("place_on_connection", place);
  if (place > 1) {
    // Recorded before the client can see the connection close.
    record.write();
    drop_current_connection();
    return;
  }
  response.set_content("fresh", "text/plain");
}

void cut_short(const httplib::Request&, httplib::Response& response, RequestRecord&) {
  response.set_content_provider(cut_announced, "application/octet-stream",
                                [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                  sink.write(std::string(cut_sent, 'x').data(), cut_sent);
                                  return false;  // the library then closes the connection
                                });
}

RouteHandler fixed_body(std::size_t size) {
  // The buffer is built once, when the table is made, and every copy of the handler shares it.
  return [body = bytes_of_size(size)](const httplib::Request&, httplib::Response& response, RequestRecord&) {
    response.set_content(*body, "application/octet-stream");
  };
}

}  // namespace

std::vector<Route> relay_routes(const HeadKeepingServer& server) {
  // Each route is a regular expression the library compiles at start, so
  // only the echo takes every method.
  std::vector<Route> routes;
  // The pattern takes /echo and anything under /echo/, but not /echoes.
  add_for(routes, {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"}, "/echo(/.*)?", echo);
  add_for(routes, {"GET", "POST"}, "/answer", answer_as_told);
  add_for(routes, {"GET", "POST"}, "/never", never_answer);
  add_for(routes, {"GET", "POST", "PUT", "PATCH", "DELETE"}, "/drop-when-reused", drop_when_reused);
  add_for(routes, {"GET"}, "/cut", cut_short);
  add_for(routes, {"GET", "POST"}, "/small", fixed_body(small_size));
  add_for(routes, {"GET", "POST"}, "/big", fixed_body(big_size));
  routes.push_back(
      {"GET", "/connections", [&server](const httplib::Request&, httplib::Response& response, RequestRecord&) {
         const Json counts = {{"accepted", server.accepted_connections()}, {"open", server.open_connections()}};
         response.set_content(counts.dump(), "application/json");
       }});
  return routes;
}

}  // namespace stand_in
