#pragma once

// The HTTP side as a table: each route is a method, a path pattern (a regular
// expression the whole path must match, as cpp-httplib does) and a handler.
// Every request is recorded as `request` before its answer goes out: method
// (as sent), target (path and query as sent), path (decoded), client_port,
// headers ([name, value] pairs, repeats kept, in cpp-httplib's order: sorted
// by name regardless of case), header_lines ("Name: value" as sent, in the
// order sent), body (text) and body_hex (exact); a handler may add fields of
// its own to that
// record first, or write it early when it is about to wait. A request no
// route takes is recorded too and answered 404 with a JSON body. A run that
// records nothing builds no records.

#include <httplib.h>

#include <functional>
#include <string>
#include <vector>

#include "recorder.hpp"

namespace stand_in {

// The `request` record of one request, written once.
class RequestRecord {
 public:
  RequestRecord(const Recorder& recorder, const httplib::Request& request);

  void add(const std::string& field, Json value);
  // Writes the record now; later calls (and add) do nothing.
  void write();

 private:
  const Recorder& recorder_;
  Json fields_;
  bool written_ = false;
};

using RouteHandler = std::function<void(const httplib::Request&, httplib::Response&, RequestRecord&)>;

struct Route {
  std::string method;   // "GET", "POST", "PUT", "PATCH", "DELETE" or "OPTIONS"; GET also answers HEAD
  std::string pattern;  // e.g. "/" or "/api/download/([^/]+)"
  RouteHandler handler;
};

// Registers the routes in order (the first match answers), then the
// catch-all that records and answers 404.
void install_routes(httplib::Server& server, const Recorder& recorder, const std::vector<Route>& routes);

}  // namespace stand_in
