#pragma once

// Routes for the tests and the benchmark of the editor relay. The echo takes
// any method (those cpp-httplib does not know arrive as POST and are
// recorded and echoed as sent); /cut and /connections take GET,
// /drop-when-reused GET, POST, PUT, PATCH and DELETE, the others GET and
// POST (and HEAD, as GET):
//   /echo[/…]      200 application/json: {method, path, query (raw, null
//                  when none), header_lines (as sent, in order, repeats
//                  kept), body (text), body_hex}
//   /answer?…      the answer the query tells: status=N (default 200), each
//                  h=Name:value a header line in turn (written as given, so
//                  "%0D" in it sends a lone CR), body=text. cpp-httplib
//                  adds Content-Length and its connection headers, and
//                  Content-Type: text/plain to a body without a type
//   /never         never answers (the request is recorded first); its
//                  connection closes once the client has closed it, or when
//                  the run ends
//   /drop-when-reused  200 text/plain "fresh" on the first request of a
//                  connection; a later request on a kept connection is read
//                  whole, recorded and left unanswered, and its connection
//                  closed. Its record adds place_on_connection (1 for the
//                  first request of its connection)
//   /cut           announces a Content-Length of 1000, sends 10 bytes, closes
//   /small         256 bytes; /big 1 MiB (application/octet-stream)
//   /connections   {"accepted": N, "open": M}: the connections accepted so
//                  far and those still open, this request's own included

#include <vector>

#include "head_keeping_server.hpp"
#include "http_routes.hpp"

namespace stand_in {

std::vector<Route> relay_routes(const HeadKeepingServer& server);

}  // namespace stand_in
