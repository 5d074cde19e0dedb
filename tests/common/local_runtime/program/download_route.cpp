/*
 * Builds the GET route that answers export downloads from the behaviour's download table, looked
 * up by the token the path's capture group holds.
 */
#include "download_route.hpp"

namespace stand_in {

Route download_route(const Behaviour& behaviour) {
  return Route{"GET", "/api/download/([^/]+)",
               [&behaviour](const httplib::Request& request, httplib::Response& response, RequestRecord&) {
                 const auto found = behaviour.downloads.find(request.matches[1].str());
                 if (found == behaviour.downloads.end()) {
                   response.status = 404;
                   response.set_content(R"({"error":"no such export"})", "application/json");
                   return;
                 }
                 const DownloadAnswer& answer = found->second;
                 response.status = answer.status;
                 // Headers go on before the body.
                 for (const auto& [name, value] : answer.headers) response.set_header(name, value);
                 response.body = answer.body;
               }};
}

}  // namespace stand_in
