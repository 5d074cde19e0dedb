/*
 * Serves page files from a map by their exact key. A key that is not there gives nullopt, and keys
 * are listed in the map's sorted order.
 */
#include "app/memory_assets.hpp"

namespace app {

std::optional<std::string> MemoryAssets::get(const std::string& key) const {
  auto found = files_.find(key);
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> MemoryAssets::keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, bytes] : files_) keys.push_back(key);
  return keys;
}

}  // namespace app
