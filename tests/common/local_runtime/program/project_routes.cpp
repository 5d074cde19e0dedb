#include "project_routes.hpp"

#include "home_page.hpp"

namespace stand_in {

std::vector<Route> project_routes(const ProjectRunSetting&) {
  return {
      home_page_route(),
  };
}

}  // namespace stand_in
