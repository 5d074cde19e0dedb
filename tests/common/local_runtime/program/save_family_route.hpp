#pragma once

// POST /test/save-family: our own route, not the real runtime's. It does
// what the runtime does when its editor saves the project as a family into
// the folder the shell recorded in the family file (save_family), so a test
// can run choose a folder → the runtime saves → adopt against a peer that
// does its part. 200 with {"folder": <path>} once saved; 500 with
// {"error": <why>} when it could not be (the request record says why too,
// as "save_family").

#include <filesystem>

#include "http_routes.hpp"

namespace stand_in {

Route save_family_route(const std::filesystem::path& family_file);

}  // namespace stand_in
