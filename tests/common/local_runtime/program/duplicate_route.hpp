#pragma once

// POST /api/duplicate: the runtime copies its project to the destination a
// ticket file names. The request's JSON body names the ticket ("ticket"),
// which lies in the workspace, the folder of the family file. Before it
// answers, the route adds to the request's record what it found while the
// request was being served: ticket (the name as sent, or null),
// ticket_exists, ticket_text and ticket_hex (its exact bytes); then writes
// the record, so a test sees it while the answer is held.
//
// Then it answers as `duplicate` steers: after delay_ms, once hold_until
// exists, with its status and raw body (application/json). For a 2xx status
// with create_copy it first makes the copy at the ticket's destination: a
// UFO project's folder copied whole; for a Designspace project a new folder
// holding "<folder name>.designspace". A ticket that cannot be read is
// answered 400 {"error": ...}, as the runtime has nothing to copy to.

#include "project_routes.hpp"

namespace stand_in {

Route duplicate_route(const ProjectRunSetting& setting);

}  // namespace stand_in
