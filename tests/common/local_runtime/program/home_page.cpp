#include "home_page.hpp"

namespace stand_in {

Route home_page_route() {
  return Route{"GET", "/", [](const httplib::Request&, httplib::Response& response, RequestRecord&) {
                 response.set_content(
                     "<!doctype html>\n"
                     "<html><head><meta charset=\"utf-8\"><title>Stand-in runtime</title></head>\n"
                     "<body><h1>Stand-in runtime</h1></body></html>\n",
                     "text/html; charset=utf-8");
               }};
}

}  // namespace stand_in
