#pragma once

// The release manifest the update endpoint serves: a JSON object
//
//   {
//     "version": "0.1.39",
//     "notes": "What changed.",                 (optional)
//     "pub_date": "2026-12-01T00:00:00Z",       (optional)
//     "platforms": {
//       "linux-x86_64": {
//         "url": "https://example.com/vanto-installer-0.1.39.run",
//         "signature": "<base64 of the installer's .minisig file>"
//       }
//     }
//   }
//
// "version" is a SemVer 2.0 version. Entries of other platforms are not
// looked into, so a feed can carry platforms this build does not know.
// A manifest is at most max_release_manifest_bytes long.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "framework/config.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace framework::updater {

// Ample for the fields above, notes included; a feed that sends more is cut
// off rather than held in memory or parsed.
inline constexpr std::size_t max_release_manifest_bytes = 1024 * 1024;

struct PlatformRelease {
  std::string url;
  std::string signature;  // base64 of the .minisig file
};

struct ReleaseManifest {
  std::string version_text;  // as the manifest wrote it
  SemanticVersion version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  support::Json platforms = support::Json::object();  // as written; read by platform_release
};

support::Result<ReleaseManifest> parse_release_manifest(std::string_view body);

// The release for `platform_key`; an error when the manifest has none or
// the entry is malformed. The installer address is not checked here.
support::Result<PlatformRelease> platform_release(const ReleaseManifest& manifest, std::string_view platform_key);

}  // namespace framework::updater
