#include "project_routes.hpp"

#include "download_route.hpp"
#include "duplicate_route.hpp"
#include "home_page.hpp"
#include "relay_routes.hpp"
#include "save_family_route.hpp"

namespace stand_in {

std::vector<Route> project_routes(const ProjectRunSetting& setting) {
  std::vector<Route> routes = {
      home_page_route(),
      download_route(setting.behaviour),
      duplicate_route(setting),
      save_family_route(setting.family_file),
  };
  for (Route& route : relay_routes(setting.server)) routes.push_back(std::move(route));
  return routes;
}

}  // namespace stand_in
