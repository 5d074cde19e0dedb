/*
 * Assembles a project run's route list in the order install_routes registers them.
 */
#include "project_routes.hpp"

#include "download_route.hpp"
#include "duplicate_route.hpp"
#include "ending.hpp"
#include "home_page.hpp"
#include "project_files_route.hpp"
#include "relay_routes.hpp"
#include "save_family_route.hpp"

namespace stand_in {

std::vector<Route> project_routes(const ProjectRunSetting& setting) {
  std::vector<Route> routes;
  // First, so that it takes the path from any route that would answer it.
  if (setting.behaviour.exit_on_request) {
    const Recorder& recorder = setting.recorder;
    for (const std::string method : {"GET", "POST"}) {
      // The same pattern is registered for GET and POST, so either method ends the run.
      routes.push_back({method, *setting.behaviour.exit_on_request,
                        [&recorder](const httplib::Request&, httplib::Response&, RequestRecord& record) {
                          // end_run never returns, so the write that install_routes does after the
                          // handler would never happen; the record is written here first.
                          record.write();
                          end_run(recorder, exit_crashed, "exit_on_request");
                        }});
    }
  }
  // The routes are built in a temporary list and moved out one by one, in this order.
  for (Route& route : std::vector<Route>{
           home_page_route(setting.behaviour.home_page, setting.behaviour.home_status),
           download_route(setting.behaviour),
           duplicate_route(setting),
           save_family_route(setting.family_file),
           project_files_route(setting.arguments.project),
       })
    routes.push_back(std::move(route));
  for (Route& route : relay_routes(setting.server)) routes.push_back(std::move(route));
  return routes;
}

}  // namespace stand_in
