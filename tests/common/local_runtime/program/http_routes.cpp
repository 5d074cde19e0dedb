/*
 * Turns the route table into cpp-httplib registrations. Each handler is wrapped so that a
 * RequestRecord is built before it runs and written after it returns, and a catch-all per method
 * then records and answers 404. RequestRecord collects the request's fields once and writes them
 * at most once.
 */
#include "http_routes.hpp"

#include <stdexcept>

#include "bytes.hpp"
#include "request_head.hpp"

namespace stand_in {

namespace {

using Register = httplib::Server& (httplib::Server::*)(const std::string&, httplib::Server::Handler);

// Maps a method name to the server's registration member. A name outside these six throws
// std::invalid_argument, so a bad route table fails at install time.
Register registration_for(const std::string& method) {
  if (method == "GET") return &httplib::Server::Get;
  if (method == "POST") return &httplib::Server::Post;
  if (method == "PUT") return &httplib::Server::Put;
  if (method == "PATCH") return &httplib::Server::Patch;
  if (method == "DELETE") return &httplib::Server::Delete;
  if (method == "OPTIONS") return &httplib::Server::Options;
  throw std::invalid_argument("no HTTP method " + method + " in the stand-in's route table");
}

// cpp-httplib adds the connection's addresses to the request's headers under
// these names; the client never sent them.
bool added_by_the_server(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

Json header_list(const httplib::Headers& headers) {
  Json list = Json::array();
  for (const auto& [name, value] : headers) {
    if (!added_by_the_server(name)) list.push_back(Json::array({name, value}));
  }
  return list;
}

}  // namespace

RequestRecord::RequestRecord(const Recorder& recorder, const httplib::Request& request) : recorder_(recorder) {
  // With no active recorder the record counts as written, so add and write do nothing and no JSON
  // is built.
  if (!recorder_.active()) {
    written_ = true;
    return;
  }
  const RequestHead* head = current_request_head();
  // The kept head gives the method as sent, since an unknown method reaches the library as POST.
  fields_ = Json{{"method", head != nullptr ? head->method : request.method},
                 {"target", request.target},
                 {"path", request.path},
                 {"client_port", request.remote_port},
                 {"headers", header_list(request.headers)},
                 {"header_lines", head != nullptr ? Json(head->header_lines) : Json::array()},
                 {"body", request.body},
                 {"body_hex", to_hex(request.body)}};
}

void RequestRecord::add(const std::string& field, Json value) {
  if (!written_) fields_[field] = std::move(value);
}

void RequestRecord::write() {
  if (written_) return;
  written_ = true;
  recorder_.record("request", fields_);
}

void install_routes(httplib::Server& server, const Recorder& recorder, const std::vector<Route>& routes) {
  for (const Route& route : routes) {
    (server.*registration_for(route.method))(
        route.pattern,
        [&recorder, handler = route.handler](const httplib::Request& request, httplib::Response& response) {
          RequestRecord record(recorder, request);
          handler(request, response, record);
          // Does nothing if the handler already wrote the record.
          record.write();
        });
  }
  // Registered after every route, so the pattern ".*", which matches any path, answers only what
  // no route took.
  for (const std::string method : {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"}) {
    (server.*registration_for(method))(".*", [&recorder](const httplib::Request& request, httplib::Response& response) {
      RequestRecord(recorder, request).write();
      response.status = 404;
      response.set_content(R"({"error":"The stand-in runtime has no such route."})", "application/json");
    });
  }
}

}  // namespace stand_in
