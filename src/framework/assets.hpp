#pragma once

// The page files embedded in the program, as the asset scheme reads them.

#include <optional>
#include <string>
#include <vector>

namespace framework {

class Assets {
 public:
  virtual ~Assets() = default;
  // The file's bytes, or none when the key ("/index.html") is not stored.
  virtual std::optional<std::string> get(const std::string& key) const = 0;
  virtual std::vector<std::string> keys() const = 0;
  // Content-security-policy hash sources for a page: its own and the global ones.
  virtual std::vector<std::string> csp_hashes(const std::string& key) const = 0;
};

}  // namespace framework
