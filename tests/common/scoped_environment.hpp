#pragma once

// Sets or unsets environment variables for the life of a test and puts the
// old values back afterwards. The environment is the process's: set it
// before the code under test starts threads that read it, and not in tests
// that run in parallel threads.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

class ScopedEnvironment {
 public:
  // A value of none unsets the variable.
  using Values = std::vector<std::pair<std::string, std::optional<std::string>>>;

  ScopedEnvironment() = default;
  explicit ScopedEnvironment(const Values& values);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace test_support
