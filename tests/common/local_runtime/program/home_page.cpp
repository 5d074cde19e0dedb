/*
 * Builds the GET / route, which answers with the test's page when one is given, else a built-in
 * page, as UTF-8 HTML with the given status.
 */
#include "home_page.hpp"

namespace stand_in {

Route home_page_route(std::optional<std::string> page, int status) {
  std::string html = page.value_or(
      "<!doctype html>\n"
      "<html><head><meta charset=\"utf-8\"><title>Stand-in runtime</title></head>\n"
      "<body><h1>Stand-in runtime</h1></body></html>\n");
  return Route{"GET", "/", [html, status](const httplib::Request&, httplib::Response& response, RequestRecord&) {
                 response.status = status;
                 response.set_content(html, "text/html; charset=utf-8");
               }};
}

}  // namespace stand_in
