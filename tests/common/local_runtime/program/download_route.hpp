#pragma once

// GET /api/download/<token>: the exported font the runtime prepared under
// that token, as the run's `download` behaviour says (status, body, header
// lines). A token it does not name gets 404 with a JSON body, as a runtime
// that prepared nothing under it would answer.

#include "behaviour.hpp"
#include "http_routes.hpp"

namespace stand_in {

Route download_route(const Behaviour& behaviour);

}  // namespace stand_in
