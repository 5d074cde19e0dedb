#pragma once

// GET / : a small HTML page, so a test can load something from the runtime's
// address (through the editor relay, in a web view, or directly); or the
// test's own page (behaviour home_page), with the status it asks for
// (home_status).

#include <optional>
#include <string>

#include "http_routes.hpp"

namespace stand_in {

Route home_page_route(std::optional<std::string> page, int status);

}  // namespace stand_in
