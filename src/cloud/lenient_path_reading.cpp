/*
 * Decodes a path again and again, checking each form for a ";", a "\" or a dot segment, until
 * decoding stops changing it or the cap is reached.
 */
#include "cloud/lenient_path_reading.hpp"

#include <string>
#include <utility>

#include "support/url/percent_encoding.hpp"

namespace cloud {

namespace {

bool has_dot_segment(std::string_view path) {
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    // Splits on "/" only; a "\" is caught by the caller's character search instead.
    if (segment == "." || segment == "..") return true;
    if (slash == std::string_view::npos) return false;
    path.remove_prefix(slash + 1);
  }
}

// Whether some order of a peer's steps could read `decoded` differently
// from another order.
bool order_may_matter(std::string_view decoded) {
  return decoded.find_first_of(";\\") != std::string_view::npos || has_dot_segment(decoded);
}

}  // namespace

bool read_alike_by_lenient_peers(std::string_view path) {
  std::string decoded(path);
  for (std::size_t decodings = 0;; ++decodings) {
    if (order_may_matter(decoded)) return false;
    std::string again = support::url::detail::percent_decode(decoded);
    if (again == decoded) return true;
    // With the cap at 8, the original and eight decoded forms are checked, and a path whose ninth
    // decoding still differs is refused.
    if (decodings == max_path_decodings) return false;
    decoded = std::move(again);
  }
}

}  // namespace cloud
