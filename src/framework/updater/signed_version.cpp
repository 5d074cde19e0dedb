/*
 * Finds the single "version:" entry in a signature's trusted comment and compares its value, byte
 * for byte, with the version the manifest announced. The comment is walked as runs of characters
 * between spaces or tabs, and entries with other keys are skipped.
 */
#include "framework/updater/signed_version.hpp"

#include <optional>
#include <string>

namespace framework::updater {

namespace {

constexpr std::string_view version_key = "version:";
constexpr std::string_view separators = " \t";

}  // namespace

support::Status check_signed_version(std::string_view trusted_comment, std::string_view announced_version) {
  std::optional<std::string_view> signed_version;
  std::size_t start = trusted_comment.find_first_not_of(separators);
  while (start != std::string_view::npos) {
    const std::size_t end = trusted_comment.find_first_of(separators, start);
    // For the last entry, end is npos and substr with npos takes the rest: "a:1 version:2" yields
    // "a:1", then "version:2".
    const std::string_view entry = trusted_comment.substr(start, end == std::string_view::npos ? end : end - start);
    if (entry.starts_with(version_key)) {
      // A second version entry fails even when both carry the same text.
      if (signed_version) return support::fail("The installer's signature names more than one version.");
      signed_version = entry.substr(version_key.size());
    }
    start = end == std::string_view::npos ? end : trusted_comment.find_first_not_of(separators, end);
  }
  if (!signed_version) {
    return support::fail(
        "The installer's signature does not state its version (no \"version:\" entry in its "
        "trusted comment).");
  }
  // There is no normalisation, so "0.1.39" and "v0.1.39" differ.
  if (*signed_version != announced_version) {
    return support::fail("The installer's signature is for version " + std::string(*signed_version) +
                         ", but the update server announced version " + std::string(announced_version) + ".");
  }
  return support::ok();
}

}  // namespace framework::updater
