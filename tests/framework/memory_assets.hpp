/*
 * An Assets backed by an in-memory map keyed by path. get returns the stored bytes or nullopt for
 * an unknown key, keys lists the paths in the map's sorted order, and csp_hashes returns no hashes
 * for any page.
 */
#pragma once

// Page files held in a map, for the asset scheme in tests.

#include <map>
#include <string>
#include <utility>

#include "framework/assets.hpp"

namespace framework_test {

class MemoryAssets : public framework::Assets {
 public:
  explicit MemoryAssets(std::map<std::string, std::string> files) : files_(std::move(files)) {}

  std::optional<std::string> get(const std::string& key) const override {
    auto found = files_.find(key);
    if (found == files_.end()) return std::nullopt;
    return found->second;
  }
  std::vector<std::string> keys() const override {
    std::vector<std::string> keys;
    for (const auto& [key, bytes] : files_) keys.push_back(key);
    return keys;
  }
  std::vector<std::string> csp_hashes(const std::string&) const override { return {}; }

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace framework_test
