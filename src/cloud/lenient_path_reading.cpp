#include "cloud/lenient_path_reading.hpp"

#include <algorithm>
#include <utility>

#include "support/url/percent_encoding.hpp"

namespace cloud {

namespace {

enum class EmptySegments { kept, merged };

// `decoded` with "\" as "/", parameters dropped and dot segments resolved.
std::string resolved(std::string decoded, EmptySegments empty) {
  std::ranges::replace(decoded, '\\', '/');
  std::string_view rest = decoded;
  if (rest.starts_with('/')) rest.remove_prefix(1);
  std::vector<std::string_view> kept;
  while (true) {
    const std::size_t slash = rest.find('/');
    const bool last = slash == std::string_view::npos;
    std::string_view segment = rest.substr(0, slash);
    segment = segment.substr(0, segment.find(';'));
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
      if (last) kept.emplace_back();
    } else if (segment == ".") {
      if (last) kept.emplace_back();
    } else if (!segment.empty() || last || empty == EmptySegments::kept) {
      kept.push_back(segment);
    }
    if (last) break;
    rest.remove_prefix(slash + 1);
  }
  std::string path;
  for (const std::string_view segment : kept) {
    path += '/';
    path += segment;
  }
  return path.empty() ? "/" : path;
}

}  // namespace

std::optional<std::vector<std::string>> lenient_path_readings(std::string_view path) {
  std::vector<std::string> readings;
  std::string decoded(path);
  for (std::size_t decodings = 0;; ++decodings) {
    readings.push_back(resolved(decoded, EmptySegments::kept));
    readings.push_back(resolved(decoded, EmptySegments::merged));
    std::string again = support::url::detail::percent_decode(decoded);
    if (again == decoded) return readings;
    if (decodings == max_path_decodings) return std::nullopt;
    decoded = std::move(again);
  }
}

}  // namespace cloud
