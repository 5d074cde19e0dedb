/*
 * Wraps save_family in a POST route. The family file path is copied into the handler. Each call
 * records the same JSON it answers, with 200 for a saved folder and 500 for a failure.
 */
#include "save_family_route.hpp"

#include "workspace_files.hpp"

namespace stand_in {

Route save_family_route(const std::filesystem::path& family_file) {
  return Route{"POST", "/test/save-family",
               [family_file](const httplib::Request&, httplib::Response& response, RequestRecord& record) {
                 auto saved = save_family(family_file);
                 const Json answer = saved ? Json{{"folder", saved->string()}} : Json{{"error", saved.error()}};
                 record.add("save_family", answer);
                 response.status = saved ? 200 : 500;
                 response.set_content(answer.dump(), "application/json");
               }};
}

}  // namespace stand_in
