#pragma once

// GET / : a small HTML page, so a test can load something from the runtime's
// address (through the editor relay, in a web view, or directly).

#include "http_routes.hpp"

namespace stand_in {

Route home_page_route();

}  // namespace stand_in
