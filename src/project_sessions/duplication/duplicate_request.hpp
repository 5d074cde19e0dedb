#pragma once

// The exchange of a duplication with its project's runtime: POST
// "api/duplicate" against the runtime's address, with the editor's revision
// as If-Match (unchanged, no quotes added), Content-Type application/json
// and the body {"ticket":"<ticket file name>"}. The answer must be JSON
// whatever its status; only 200 to 299 means the copy exists (a redirect is
// a failure, never followed).
//
// Answers, in this order:
//  - the client's text when no client can be built, the URL parser's when
//    the address cannot be resolved, the client's refusal of a request that
//    cannot be written (a revision holding a line break): nothing is sent;
//  - "error sending request for url (<url>): <why>" when the exchange fails;
//  - a body that is not JSON: "<message> at line L column C", an empty one
//    (or white space only) "EOF while parsing a value at line 1 column 0";
//  - another status than 2xx: the body's "error" when it is an object whose
//    "error" is a string, else "Duplication failed.".
//
// BLOCKING: the exchange has no time limit. Run it on the blocking pool.

#include <string>

#include "support/result.hpp"
#include "support/url/url.hpp"

namespace project_sessions {

inline constexpr const char* duplication_failed_text = "Duplication failed.";

support::Status request_duplicate(const support::url::Url& address, const std::string& revision,
                                  const std::string& ticket_name);

}  // namespace project_sessions
