#pragma once

// How a peer between the shell and the cloud service, or the service
// itself, might read a path the shell sends when it is more lenient than an
// http address. Pure; any thread.
//
// Such a peer may percent-decode the path before it routes, once or again
// and again ("%252F" is "%2F", then "/"), every escape alike (so "%2F",
// "%5C" and "%2E" in any letter case); take "\" for "/"; drop each
// segment's ";" parameters ("..;x" is ".."); merge "//" into "/" or keep
// the empty segment; and resolve "." and ".." segments (".." never above
// the root; a final one leaves a final "/"). The router forwards a path of
// the API table only when every such reading stays in the path's row
// (cloud_route.hpp), so that no such peer serves "/account/delete" for
// "/glyphs%2F..%2Faccount%2Fdelete" with the user's credential.
//
// lenient_path_readings: the readings of `path` decoded 0, 1, 2 … times,
// until decoding changes nothing, each with empty segments kept and with
// them merged. None when the path still changes after max_path_decodings
// decodings: no peer decodes that often, and each decoding costs a pass over
// the whole path.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cloud {

inline constexpr std::size_t max_path_decodings = 8;

std::optional<std::vector<std::string>> lenient_path_readings(std::string_view path);

}  // namespace cloud
