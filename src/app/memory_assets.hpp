#pragma once

// Page files held in memory, keyed by their path ("/index.html").

#include <map>
#include <string>
#include <vector>

#include "framework/assets.hpp"

namespace app {

class MemoryAssets final : public framework::Assets {
 public:
  explicit MemoryAssets(std::map<std::string, std::string> files) : files_(std::move(files)) {}

  std::optional<std::string> get(const std::string& key) const override;
  std::vector<std::string> keys() const override;
  std::vector<std::string> csp_hashes(const std::string&) const override { return {}; }

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace app
