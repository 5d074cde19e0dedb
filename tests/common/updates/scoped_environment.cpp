#include "common/updates/scoped_environment.hpp"

#include <stdlib.h>

#include <cstdlib>

namespace test_support::updates {

ScopedEnvironment::ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    const char* previous = std::getenv(name.c_str());
    saved_.emplace_back(name, previous != nullptr ? std::optional<std::string>(previous) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  // In reverse, so that a name set twice ends with its first saved value.
  for (auto entry = saved_.rbegin(); entry != saved_.rend(); ++entry) {
    const auto& [name, value] = *entry;
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

}  // namespace test_support::updates
