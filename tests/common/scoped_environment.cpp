/*
 * Records each variable's earlier value, or its absence, before changing it, and on destruction
 * writes the saved values back newest first.
 */
#include "common/scoped_environment.hpp"

#include <stdlib.h>

#include <cstdlib>

namespace test_support {

namespace {

void put(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    // Overwrite flag 1 replaces an existing value rather than keeping it.
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(const Values& values) {
  for (const auto& [name, value] : values) set(name, value);
}

void ScopedEnvironment::set(const std::string& name, const std::optional<std::string>& value) {
  // The value is copied into a string at once, since put below can invalidate the pointer getenv
  // returned.
  const char* previous = std::getenv(name.c_str());
  saved_.emplace_back(name, previous != nullptr ? std::optional<std::string>(previous) : std::nullopt);
  put(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
  // In reverse, so that a name set twice ends with its first saved value.
  for (auto entry = saved_.rbegin(); entry != saved_.rend(); ++entry) put(entry->first, entry->second);
}

}  // namespace test_support
