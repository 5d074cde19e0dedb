#include "announce.hpp"

namespace stand_in {

std::string announce_bytes(const AnnounceBehaviour& announce, std::string_view url) {
  if (announce.bytes) return *announce.bytes;
  std::string line = announce.line.value_or("Vanto local prototype: {url}");
  static constexpr std::string_view placeholder = "{url}";
  for (std::size_t at = line.find(placeholder); at != std::string::npos; at = line.find(placeholder, at + url.size()))
    line.replace(at, placeholder.size(), url);
  return line + "\n";
}

}  // namespace stand_in
