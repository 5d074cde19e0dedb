#include "project_routes.hpp"

#include "duplicate_route.hpp"
#include "home_page.hpp"
#include "relay_routes.hpp"

namespace stand_in {

std::vector<Route> project_routes(const ProjectRunSetting& setting) {
  std::vector<Route> routes = {
      home_page_route(),
      duplicate_route(setting),
  };
  for (Route& route : relay_routes(setting.server)) routes.push_back(std::move(route));
  return routes;
}

}  // namespace stand_in
