#include "framework/config.hpp"

namespace framework {

// Builds "major.minor.patch" and adds "-pre" and "+build" only when they are set; 1, 2, 3 with
// build "abc" gives "1.2.3+abc".
std::string SemanticVersion::text() const {
  std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) text += "-" + pre_release;
  if (!build.empty()) text += "+" + build;
  return text;
}

}  // namespace framework
