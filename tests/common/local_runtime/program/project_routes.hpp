#pragma once

// The routes a project run serves, in the order they are tried. This is the
// place where routes join as the tests need them; one file per route or per
// family of routes, each giving its Route (or Routes) to the list here:
//   GET  /api/download/<token>   the exported font, as `download` steers
//   POST /api/duplicate          records the ticket, then answers as `duplicate` steers
//   POST /test/save-family       our own route: saves a family where the family file says
//   GET  /stand-in/project       our own route: the project's name and a few of its files
//   the editor relay's routes     echo, answer-as-told, never-answers, a body cut
//                                 short, /small, /big, a count of connections
//                                 (relay_routes.hpp)

#include <filesystem>
#include <vector>

#include "arguments.hpp"
#include "behaviour.hpp"
#include "head_keeping_server.hpp"
#include "http_routes.hpp"

namespace stand_in {

// What a route may need to know of its run. Lives as long as the run.
struct ProjectRunSetting {
  const Recorder& recorder;
  const Behaviour& behaviour;
  ProjectArguments arguments;
  std::filesystem::path family_file;  // VANTO_FAMILY_DESTINATION; empty when unset
  const HeadKeepingServer& server;
};

std::vector<Route> project_routes(const ProjectRunSetting& setting);

}  // namespace stand_in
