#pragma once

// Sets environment variables for the life of a test and puts the old values
// back afterwards. The environment is the process's: not for tests that run
// in parallel threads.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support::updates {

class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace test_support::updates
