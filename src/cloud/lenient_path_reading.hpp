#pragma once

// Whether a peer between the shell and the cloud service, or the service
// itself, could read a path the shell sends as another path, when it is more
// lenient than an http address. Pure; any thread.
//
// Such a peer may percent-decode the path before it routes, once or again
// and again ("%252F" is "%2F", then "/"), every escape alike; drop each
// segment's ";" parameters ("..;x" is "..") before or after any of those
// decodings; take "\" for "/" or keep it inside its segment; resolve "."
// and ".." segments after each decoding (a chain of peers) or once at the
// end; and merge "//" into "/" or keep the empty segment. Its steps come in
// any order, and the orders disagree: "/glyphs/%2e%2e;%2Fglyphs/a" is "/a"
// to a peer that drops parameters first and "/glyphs/a" to one that decodes
// first. Rather than list every order, the router forwards only paths on
// which the order cannot matter: where no decoding holds a ";", a "\" or a
// dot segment, each step but decoding changes nothing, so every peer reads
// one of the path's decodings, "//" merged or not. Those keep the path's
// table row, whose text holds no "%" or "//" (cloud_paths.hpp). The price
// is a 404 for paths that a peer would read harmlessly, such as
// "/glyphs;v=1" or "/fonts/a%2F..%2Fb"; "/glyphs/a%2Fb" is still forwarded.
//
// read_alike_by_lenient_peers: true when `path`, decoded 0, 1, 2 … times
// until decoding changes nothing, holds no ";", "\" or "." or ".." segment
// at any of them. False too when it still changes after max_path_decodings
// decodings: no peer decodes that often, and each decoding costs a pass over
// the whole path.

#include <cstddef>
#include <string_view>

namespace cloud {

inline constexpr std::size_t max_path_decodings = 8;

bool read_alike_by_lenient_peers(std::string_view path);

}  // namespace cloud
